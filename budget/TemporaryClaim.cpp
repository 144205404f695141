#include "budget/TemporaryClaim.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace budget {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

TemporaryClaim::~TemporaryClaim()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TemporaryClaim::claim(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString heldElsewhere = QStringLiteral("another program is writing %1").arg(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fd_ = fd;
                return true;
            }
            ::close(fd);
            problem_ = heldElsewhere;
            return false;
        }
        if (errno != EEXIST) {
            problem_ = systemError(errno);
            return false;
        }
        // Whatever is at the name is looked at without waiting and without
        // following a link; only a plain file can be a claim left behind.
        const int old = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (old < 0) {
            problem_ = errno == ELOOP ? QStringLiteral("%1 is a link, not a plain file").arg(path) : systemError(errno);
            return false;
        }
        struct stat found {};
        if (::fstat(old, &found) != 0 || !S_ISREG(found.st_mode)) {
            ::close(old);
            problem_ = QStringLiteral("%1 is not a plain file").arg(path);
            return false;
        }
        // Locked, and still the file at that name once locked: not one
        // another program has just put in its place.
        struct stat held {};
        struct stat named {};
        const bool stale = ::flock(old, LOCK_EX | LOCK_NB) == 0 && ::fstat(old, &held) == 0 &&
                           ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
                           held.st_ino == named.st_ino;
        if (stale) {
            ::unlink(name.constData());
            ::unlink((name + "-journal").constData());
        }
        ::close(old);
        if (!stale) {
            problem_ = heldElsewhere;
            return false;
        }
    }
    problem_ = heldElsewhere;
    return false;
}

} // namespace budget

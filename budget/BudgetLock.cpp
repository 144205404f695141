#include "budget/BudgetLock.h"

#include "budget/BudgetFile.h"
#include "budget/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace budget {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// An exclusive lock on the budget file itself, through whatever name leads
// to it: the descriptor, or -1 when there is no plain file to lock (not made
// yet, or not readable, which opening tells better). flock locks do not mix
// with the record locks SQLite takes on the same file. The descriptor is
// opened without waiting, so a special file at the name blocks nothing.
int lockBudgetFile(const QString& budgetPath)
{
    const QByteArray path = QFile::encodeName(budgetPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw BudgetInUse(resolvedBudgetPath(budgetPath));
        return -1;
    }
    return fd;
}

} // namespace

BudgetInUse::BudgetInUse(const QString& budgetPath)
    : DbError(QStringLiteral("The budget %1 is open in another Budgora. Close it there first.").arg(budgetPath))
{
}

QString lockFilePath(const QString& budgetPath)
{
    // Beside the real file, whatever path names it: links are followed and
    // the directory is spelled canonically.
    const QFileInfo target(resolvedBudgetPath(budgetPath));
    const QString canonicalDirectory = QDir(target.absolutePath()).canonicalPath();
    const QString directory = canonicalDirectory.isEmpty() ? target.absolutePath() : canonicalDirectory;
    return besideFile(QDir(directory).filePath(target.fileName()), QStringLiteral(".lock"));
}

BudgetLock::BudgetLock(BudgetLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), budgetFd_(std::exchange(other.budgetFd_, -1)), lockPath_(std::move(other.lockPath_)), problem_(std::move(other.problem_))
{
}

BudgetLock& BudgetLock::operator=(BudgetLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        budgetFd_ = std::exchange(other.budgetFd_, -1);
        lockPath_ = std::move(other.lockPath_);
        problem_ = std::move(other.problem_);
    }
    return *this;
}

BudgetLock::~BudgetLock() { release(); }

void BudgetLock::release()
{
    if (budgetFd_ >= 0)
        ::close(std::exchange(budgetFd_, -1));
    if (fd_ < 0)
        return;
    // Still holding the lock, remove the file if it is ours; whoever opened
    // it meanwhile finds it gone from the directory and starts afresh.
    struct stat held {};
    struct stat named {};
    const QByteArray path = QFile::encodeName(lockPath_);
    if (::fstat(fd_, &held) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(path.constData());
    ::close(std::exchange(fd_, -1));
}

void BudgetLock::holdBudgetFile(const QString& budgetPath)
{
    if (fd_ < 0)
        return; // holding none
    const int fd = lockBudgetFile(budgetPath);
    if (budgetFd_ >= 0)
        ::close(budgetFd_);
    budgetFd_ = fd;
}

BudgetLock BudgetLock::acquire(const QString& budgetPath)
{
    BudgetLock lock;
    // The file itself first: another name of a held budget is refused even
    // where no lock file can be made beside it.
    lock.budgetFd_ = lockBudgetFile(budgetPath);
    lock.lockPath_ = lockFilePath(budgetPath);
    const QByteArray path = QFile::encodeName(lock.lockPath_);
    const auto unlocked = [&](const QString& reason) {
        // Holding none, as said; a budget held elsewhere was refused above all the same.
        if (lock.budgetFd_ >= 0)
            ::close(std::exchange(lock.budgetFd_, -1));
        lock.problem_ = QStringLiteral("the lock file %1 cannot be used: %2").arg(lock.lockPath_, reason);
        return std::move(lock);
    };

    // A holder that releases removes the file; a file found removed after
    // locking it is tried again under its new name.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int refusal = errno;
            // In a directory that cannot be written, a lock file already there can still be locked.
            if (refusal == EACCES || refusal == EROFS)
                fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return unlocked(systemError(refusal));
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return unlocked(QStringLiteral("it is not a plain file"));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                throw BudgetInUse(resolvedBudgetPath(budgetPath));
            return unlocked(systemError(error));
        }
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && sameFile(opened, named)) {
            lock.fd_ = fd;
            return lock;
        }
        ::close(fd);
    }
    return unlocked(QStringLiteral("it keeps changing"));
}

} // namespace budget

#include "budget/Compaction.h"

#include "budget/BudgetFile.h"
#include "budget/Connection.h"
#include "budget/FileReplacement.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace budget {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::optional<struct stat> fileStatus(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// The device and inode of the file `db` has open, provided `budgetPath`
// still names that file.
std::optional<struct stat> openedFileAt(const Database& db, const QString& budgetPath)
{
    int moved = 1;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return std::nullopt;
    const std::optional<struct stat> opened = fileStatus(db.fileName());
    const std::optional<struct stat> named = fileStatus(budgetPath);
    if (!opened || !named || !sameFile(*opened, *named))
        return std::nullopt;
    return opened;
}

// Gives `path` the owner, group and permissions of `original`. Only root
// may give a file away: for anyone else a refused owner change leaves the
// file theirs (the group is still set when they may).
void takeOverAttributes(const QString& path, const struct stat& original)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    const auto failed = [fd] {
        const int error = errno;
        ::close(fd);
        throw DbError(QString::fromLocal8Bit(std::strerror(error)));
    };
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
        if (errno != EPERM)
            failed();
        if (::fchown(fd, uid_t(-1), original.st_gid) != 0 && errno != EPERM)
            failed();
    }
    // After the owner: changing the owner clears the set-user and set-group bits.
    if (::fchmod(fd, original.st_mode & 07777) != 0)
        failed();
    ::close(fd);
}

qint64 freePages(Database& db)
{
    Statement count = db.prepare(QStringLiteral("PRAGMA freelist_count"));
    count.next();
    return count.integer(0);
}

} // namespace

bool CompactBudget(Database& db, const QString& budgetPath, const QString& temporaryPath, const BudgetLock* heldLock)
{
    if (!db.isOpen())
        return false;
    const QString target = resolvedBudgetPath(budgetPath);
    // A damaged budget is never written, and a budget replaced by someone
    // else since it was opened is theirs now. A temporary file that another
    // running compaction holds is not ours: compaction waits.
    std::optional<struct stat> opened =
        db.isReadOnly() || db.isDamaged() ? std::nullopt : openedFileAt(db, target);
    FileReplacement replacement(target, temporaryPath, heldLock);
    try {
        if (opened && !replacement.claim())
            opened.reset();
    } catch (const BudgetInUse&) {
        opened.reset(); // another program has the budget open: it is not replaced under it
    }
    if (!opened) {
        db.close();
        return false;
    }
    try {
        // Nothing written since the budget was opened and no free page in
        // it: the copy would be the file again, at the cost of copying and
        // checking every page of it.
        if (sqlite3_total_changes64(db.handle()) == 0 && freePages(db) == 0) {
            db.close();
            return true;
        }
        db.exec(QStringLiteral("PRAGMA optimize"));
        // From the copy to the rename no other connection (another program
        // on the same budget) commits: what it wrote meanwhile would be lost
        // with the old file. After the rename, SQLite refuses its writes to
        // the file that was replaced.
        Database guard = openConnection(target, FileAccess::ReadWrite);
        guard.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const BudgetFigures figures = figuresOf(db);
        Statement vacuum = db.prepare(QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, temporaryPath);
        vacuum.run();
        db.close();

        replacement.replace(figures, [&](const QString& file) {
            const std::optional<struct stat> current = fileStatus(target);
            if (!current || !sameFile(*current, *opened))
                throw DbError(QStringLiteral("The budget file was replaced while it was open."));
            takeOverAttributes(file, *opened);
        });
    } catch (const DbError&) {
        db.close();
        return false;
    }
    return true;
}

} // namespace budget

#include "budget/BudgetCopy.h"

#include "budget/BudgetFile.h"
#include "budget/Import.h"
#include "budget/Schema.h"
#include "budget/TemporaryClaim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace budget {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw DbError(systemError(errno));
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw DbError(systemError(error));
    }
    ::close(fd);
}

std::vector<qint64> rowCounts(const Database& db)
{
    std::vector<qint64> counts;
    for (const TableLayout& table : budgetTables()) {
        Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM main.\"%1\"").arg(table.name));
        count.next();
        counts.push_back(count.integer(0));
    }
    return counts;
}

qint64 fileBytes(const Database& db)
{
    Statement pages =
        db.prepare(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
    pages.next();
    return pages.integer(0);
}

// The engine's online backup of `db` into the (empty) file at `path`.
void backUp(const Database& db, const QString& path)
{
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    Database guard(copy);
    if (rc != SQLITE_OK)
        guard.fail(rc);
    // The file is thrown away on any failure: it needs no journal of its own,
    // and it is synced once complete.
    guard.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    guard.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db.handle(), "main");
    if (!backup)
        guard.fail(sqlite3_errcode(copy));
    do
        rc = sqlite3_backup_step(backup, 4096);
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        guard.fail(sqlite3_errcode(copy) != SQLITE_OK ? sqlite3_errcode(copy) : rc);
}

void verifyCopy(const QString& path, const std::vector<qint64>& expectedCounts)
{
    const Database copy = openBudgetForReading(path);
    Statement check = copy.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.text(0) != QLatin1String("ok"))
        throw DbError(QStringLiteral("The copy written to %1 is damaged.").arg(path));
    if (rowCounts(copy) != expectedCounts)
        throw DbError(QStringLiteral("The copy written to %1 lost rows.").arg(path));
}

} // namespace

QString writeBudgetCopy(const Database& db, const QString& directory, const QString& fileName)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("No budget is open."));
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".") ||
        fileName == QLatin1String(".."))
        throw DbError(QStringLiteral("The budget has no file name to give its copy."));
    const QFileInfo place(directory);
    if (directory.isEmpty() || !place.isDir())
        throw DbError(QStringLiteral("The place %1 does not exist.").arg(directory));
    const QString destination = QDir(place.absoluteFilePath()).filePath(fileName);
    if (isSameFile(destination, db.fileName()))
        throw DbError(QStringLiteral("The copy %1 would replace the budget itself.").arg(destination));

    const std::vector<qint64> counts = rowCounts(db);
    const qint64 needed = fileBytes(db);
    const QStorageInfo storage(place.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        throw DbError(QStringLiteral("There is not enough room in %1: the copy needs %2 bytes, %3 are free.")
                          .arg(directory)
                          .arg(needed)
                          .arg(storage.bytesAvailable()));

    // One temporary name per destination, claimed (locked) while the copy
    // is written: what a killed copy left there is removed by the next one,
    // and two programs never write the same copy at once.
    const QString temporaryPath =
        QDir(place.absoluteFilePath()).filePath(QLatin1Char('.') + fileName + QStringLiteral(".budgora-copy"));
    TemporaryClaim claim;
    if (!claim.claim(temporaryPath))
        throw DbError(QStringLiteral("The copy cannot be written in %1: %2").arg(directory, claim.problem()));
    try {
        backUp(db, temporaryPath);
        verifyCopy(temporaryPath, counts);
        syncPath(temporaryPath, O_RDONLY);
        if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(destination).constData()) !=
            0)
            throw DbError(QStringLiteral("The copy cannot be named %1: %2").arg(destination, systemError(errno)));
    } catch (...) {
        QFile::remove(temporaryPath);
        QFile::remove(temporaryPath + QStringLiteral("-journal"));
        throw;
    }
    try {
        syncPath(place.absoluteFilePath(), O_RDONLY | O_DIRECTORY);
    } catch (const DbError&) {
        // The copy is in place; a directory that cannot be synced changes nothing more.
    }
    return destination;
}

} // namespace budget

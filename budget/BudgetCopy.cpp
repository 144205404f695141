#include "budget/BudgetCopy.h"

#include "budget/FileReplacement.h"
#include "budget/Import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <sys/stat.h>

namespace budget {

namespace {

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

// Gives the copy at `path` the access mode of the budget it copies: the
// temporary file starts private to its owner.
void keepMode(const Database& db, const QString& path)
{
    struct stat budget {};
    if (::stat(QFile::encodeName(db.fileName()).constData(), &budget) != 0)
        return; // the budget's own mode is unknown: the copy stays private
    if (::chmod(QFile::encodeName(path).constData(), budget.st_mode & 0777) != 0)
        throw DbError(QStringLiteral("The copy %1 cannot be given the budget's access rights.").arg(path));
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

    const BudgetFigures figures = figuresOf(db);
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
    FileReplacement replacement(destination, temporaryBeside(destination, QStringLiteral("copy")));
    if (!replacement.claim())
        throw DbError(QStringLiteral("The copy cannot be written in %1: %2").arg(directory, replacement.problem()));
    backUp(db, replacement.temporaryPath());
    keepMode(db, replacement.temporaryPath());
    replacement.replace(figures);
    return destination;
}

} // namespace budget

#include "budget/FileReplacement.h"

#include "budget/BudgetFile.h"
#include "budget/FileFormat.h"
#include "budget/FileNames.h"
#include "budget/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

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

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Checks the file at `path` against `expected`: it opens as a budget, with
// every check of opening, passes the check asked for and holds those
// figures. The full check runs with the whole file in the page cache (up to
// 256 MiB): with the default cache the check of each index against its
// table reads the same pages again and again.
void verify(const QString& path, const BudgetFigures& expected, FileReplacement::Check depth)
{
    Database copy = openBudgetForReading(path);
    const bool full = depth == FileReplacement::Check::Full;
    if (full) {
        copy.setStepTimeLimit(std::chrono::milliseconds(0)); // one step reads the whole file
        const qint64 cacheKiB = std::clamp<qint64>(QFileInfo(path).size() / 1024 + 1024, 2048, 256 * 1024);
        copy.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
    }
    QString finding;
    try {
        Statement check = copy.prepare(full ? QStringLiteral("PRAGMA integrity_check(1)")
                                            : QStringLiteral("PRAGMA quick_check(1)"));
        finding = !check.next() ? QStringLiteral("the check gave no answer") : check.text(0);
    } catch (const DbError& error) {
        if (!isDamageCode(error.code()))
            throw;
        finding = error.description();
    }
    if (finding != QLatin1String("ok"))
        throw DbError(QStringLiteral("The copy written to %1 is damaged: %2").arg(path, finding));
    if (figuresOf(copy) != expected)
        throw DbError(QStringLiteral("The copy written to %1 does not hold what it copies.").arg(path));
}

} // namespace

BudgetFigures figuresOf(const Database& db)
{
    BudgetFigures figures;
    for (const TableLayout& table : budgetTables()) {
        // Each sum in two halves, the high and the low 32 bits of every
        // value: exact, and beyond any overflow for up to 2^31 rows.
        QStringList columns = {QStringLiteral("count(*)")};
        for (const QString& field : table.numberFields)
            columns << QStringLiteral("sum(\"%1\" >> 32)").arg(field)
                    << QStringLiteral("sum(\"%1\" & 4294967295)").arg(field);
        Statement sums = db.prepare(
            QStringLiteral("SELECT %1 FROM main.\"%2\"").arg(columns.join(QStringLiteral(", ")), table.name));
        sums.next();
        figures.rowCounts.push_back(sums.integer(0));
        for (int column = 1; column < sums.columnCount(); ++column)
            figures.sums.push_back(sums.integer(column)); // Null (no rows) reads 0
    }
    figures.formatVersion = formatVersion(db);
    return figures;
}

BudgetFigures emptyBudgetFigures(int version)
{
    BudgetFigures figures;
    for (const TableLayout& table : budgetTables()) {
        figures.rowCounts.push_back(0);
        figures.sums.insert(figures.sums.end(), 2 * table.numberFields.size(), 0);
    }
    figures.formatVersion = version;
    return figures;
}

QString temporaryBeside(const QString& target, const QString& purpose)
{
    return besideFile(target, QStringLiteral(".budgora-") + purpose);
}

FileReplacement::FileReplacement(QString target, QString temporaryPath, const BudgetLock* heldByCaller)
    : target_(std::move(target)), temporaryPath_(std::move(temporaryPath)), heldByCaller_(heldByCaller)
{
}

FileReplacement::~FileReplacement()
{
    // A temporary file that another program holds is not ours to remove.
    if (claimed_ && !replaced_)
        removeWithJournal(temporaryPath_);
}

bool FileReplacement::claim()
{
    claimed_ = claim_.claim(temporaryPath_);
    if (!claimed_)
        return false; // another replacement of this target is at work: its file is left to it
    // The caller's own lock counts only when it is the lock of this target.
    const bool callerHoldsTarget =
        heldByCaller_ && heldByCaller_->isHeld() && heldByCaller_->lockPath() == lockFilePath(target_);
    if (!callerHoldsTarget && !targetLock_.isHeld()) {
        try {
            targetLock_ = BudgetLock::acquire(target_);
        } catch (const BudgetInUse&) {
            // Another program has the target open: it is not replaced under it.
            removeWithJournal(temporaryPath_);
            claimed_ = false;
            throw;
        }
    }
    return true;
}

void FileReplacement::replace(const BudgetFigures& expected, const std::function<void(const QString&)>& beforeRename,
                              Check check)
{
    if (!claimed_)
        throw DbError(QStringLiteral("The file %1 is not ready to replace %2.").arg(temporaryPath_, target_));
    verify(temporaryPath_, expected, check);
    const auto install = [&](const QString& source) {
        if (beforeRename)
            beforeRename(source);
        syncFile(source);
        return renameOver(source, target_);
    };
    if (!install(temporaryPath_)) {
        if (errno != EXDEV)
            throw DbError(QStringLiteral("The file %1 cannot be replaced: %2").arg(target_, systemError(errno)));
        // Another file system: the copy is first written beside the target,
        // so that the last step is still one rename.
        const QString sibling = temporaryBeside(target_, QStringLiteral("replacing"));
        QFile::remove(sibling);
        if (!QFile::copy(temporaryPath_, sibling))
            throw DbError(QStringLiteral("The file %1 cannot be replaced: its new copy could not be written.")
                              .arg(target_));
        try {
            if (!install(sibling))
                throw DbError(QStringLiteral("The file %1 cannot be replaced: %2").arg(target_, systemError(errno)));
        } catch (...) {
            QFile::remove(sibling);
            throw;
        }
        removeWithJournal(temporaryPath_);
    }
    replaced_ = true;
    try {
        syncDirectory(QFileInfo(target_).absolutePath());
    } catch (const DbError&) {
        // The rename is done; a directory that cannot be synced changes nothing more.
    }
}

void syncFile(const QString& path) { syncPath(path, O_RDONLY); }

void syncDirectory(const QString& directory) { syncPath(directory, O_RDONLY | O_DIRECTORY); }

} // namespace budget

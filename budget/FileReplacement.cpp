#include "budget/FileReplacement.h"

#include "budget/BudgetFile.h"
#include "budget/FileFormat.h"
#include "budget/FileNames.h"
#include "budget/IntegrityCheck.h"
#include "budget/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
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

constexpr qint64 HashBlockBytes = 1 << 20;

// Copies the file `from` to `to` (made or emptied), byte for byte; returns
// the SHA-256 (in hex) of the bytes read. Throws DbError.
QByteArray copyHashing(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The file %1 cannot be read: %2").arg(from, source.errorString()));
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("The file %1 cannot be written: %2").arg(to, copy.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(HashBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(block.data(), block.size());
        if (read < 0)
            throw DbError(QStringLiteral("The file %1 cannot be read: %2").arg(from, source.errorString()));
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
        if (copy.write(block.constData(), read) != read)
            throw DbError(QStringLiteral("The file %1 cannot be written: %2").arg(to, copy.errorString()));
    }
    if (!copy.flush())
        throw DbError(QStringLiteral("The file %1 cannot be written: %2").arg(to, copy.errorString()));
    return hash.result().toHex();
}

// The SHA-256 (in hex) of the file at `path`, synced before, as the disk
// holds it: its pages are first let go from the system's cache, so that
// they are read again from the disk.
QByteArray hashReadBack(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(QStringLiteral("The file %1 cannot be read back: %2").arg(path, systemError(errno)));
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(HashBlockBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(fd, block.data(), size_t(block.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            const int error = errno;
            ::close(fd);
            throw DbError(QStringLiteral("The file %1 cannot be read back: %2").arg(path, systemError(error)));
        }
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
    }
    ::close(fd);
    return hash.result().toHex();
}

// Checks the file at `path` against `expected`: it opens as a budget, with
// every check of opening, passes the check asked for and holds those
// figures; then `lastSteps` runs. The full check is split over two
// connections at once (fullIntegrityFinding): the figures and the last
// steps are taken while its longer half is still at work, and count only
// once it has passed.
void verify(const QString& path, const BudgetFigures& expected, FileReplacement::Check depth,
            const std::function<void()>& lastSteps)
{
    Database copy = openBudgetForReading(path);
    const auto figuresAndLastSteps = [&] {
        if (figuresOf(copy) != expected)
            throw DbError(QStringLiteral("The copy written to %1 does not hold what it copies.").arg(path));
        lastSteps();
    };
    QString finding;
    if (depth == FileReplacement::Check::Full) {
        finding = fullIntegrityFinding(path, figuresAndLastSteps);
    } else {
        finding = firstCheckFinding(copy, QStringLiteral("PRAGMA quick_check(1)"));
        if (finding.isEmpty())
            figuresAndLastSteps();
    }
    if (!finding.isEmpty())
        throw DbError(QStringLiteral("The copy written to %1 is damaged: %2").arg(path, finding));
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
    // The caller's last steps and the sync, then one rename.
    const auto lastSteps = [&](const QString& source) {
        if (beforeRename)
            beforeRename(source);
        syncFile(source);
    };
    verify(temporaryPath_, expected, check, [&] { lastSteps(temporaryPath_); });
    renameIntoPlace(lastSteps);
}

void FileReplacement::replaceByCopyOf(const QString& verified, const QByteArray& sha256)
{
    if (!claimed_)
        throw DbError(QStringLiteral("The file %1 is not ready to replace %2.").arg(temporaryPath_, target_));
    if (copyHashing(verified, temporaryPath_) != sha256)
        throw DbError(QStringLiteral("The file %1 has changed since it was verified.").arg(verified));
    const auto lastSteps = [&](const QString& source) {
        syncFile(source);
        if (hashReadBack(source) != sha256)
            throw DbError(QStringLiteral("The copy written to %1 does not read back as it was written.").arg(source));
    };
    lastSteps(temporaryPath_);
    renameIntoPlace(lastSteps);
}

void FileReplacement::renameIntoPlace(const std::function<void(const QString&)>& lastSteps)
{
    if (!renameOver(temporaryPath_, target_)) {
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
            lastSteps(sibling);
            if (!renameOver(sibling, target_))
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

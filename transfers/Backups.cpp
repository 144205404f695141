#include "transfers/Backups.h"

#include "budget/BudgetFile.h"
#include "budget/BudgetLock.h"
#include "budget/Connection.h"
#include "budget/FileNames.h"
#include "budget/FileReplacement.h"
#include "budget/IntegrityCheck.h"
#include "budget/Schema.h"
#include "transfers/BackupRotation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace transfers {

namespace {

// The record of the backups of a folder, beside them.
const QString RecordName = QStringLiteral(".budgora-backups.ini");
// The one temporary name of a backup being written in a folder: what a
// killed backup left there is removed by the next one (FileReplacement).
const QString TemporaryName = QStringLiteral(".budgora-backup");

const QString DiskFull = QStringLiteral("disk full");
const QString FolderMissing = QStringLiteral("folder missing");
const QString FolderReadOnly = QStringLiteral("folder read-only");

QString recordPath(const QString& folder) { return QDir(folder).filePath(RecordName); }

// The sums of figuresOf come in two halves per number field, the high and
// the low 32 bits; `field` is the field's place among the number fields of
// all tables.
qint64 sumAt(const budget::BudgetFigures& figures, std::size_t field)
{
    return figures.sums.at(2 * field) * (qint64(1) << 32) + figures.sums.at(2 * field + 1);
}

BackupSummary summaryOf(const budget::BudgetFigures& figures)
{
    BackupSummary summary;
    std::size_t field = 0;
    for (std::size_t table = 0; table < budget::budgetTables().size(); ++table) {
        const budget::TableLayout& layout = budget::budgetTables()[table];
        for (const QString& number : layout.numberFields) {
            if (number == QLatin1String("Montant")) {
                if (layout.name == QStringLiteral("Dépenses")) {
                    summary.expenseCount = figures.rowCounts.at(table);
                    summary.expenseTotal = budget::Money::fromUnits(sumAt(figures, field));
                } else if (layout.name == QLatin1String("Revenus")) {
                    summary.incomeCount = figures.rowCounts.at(table);
                    summary.incomeTotal = budget::Money::fromUnits(sumAt(figures, field));
                }
            }
            ++field;
        }
    }
    return summary;
}

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BackupFailed(QStringLiteral("unreadable"), QStringLiteral("The backup %1 cannot be read.").arg(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void writeRecord(const QString& folder, const QString& fileName, const QByteArray& sha256, const BackupSummary& summary)
{
    QSettings record(recordPath(folder), QSettings::IniFormat);
    record.beginGroup(fileName);
    record.setValue(QStringLiteral("sha256"), QString::fromLatin1(sha256));
    record.setValue(QStringLiteral("expenses"), summary.expenseCount);
    record.setValue(QStringLiteral("expenseTotal"), qint64(summary.expenseTotal.units()));
    record.setValue(QStringLiteral("income"), summary.incomeCount);
    record.setValue(QStringLiteral("incomeTotal"), qint64(summary.incomeTotal.units()));
    record.endGroup();
    record.sync();
}

struct Record {
    QByteArray sha256;
    BackupSummary summary;
};

std::optional<Record> readRecord(const QString& folder, const QString& fileName)
{
    if (!QFileInfo::exists(recordPath(folder)))
        return std::nullopt;
    const QSettings record(recordPath(folder), QSettings::IniFormat);
    const QString prefix = fileName + QLatin1Char('/');
    const QString sha256 = record.value(prefix + QStringLiteral("sha256")).toString();
    if (sha256.isEmpty())
        return std::nullopt;
    Record found;
    found.sha256 = sha256.toLatin1();
    found.summary.expenseCount = record.value(prefix + QStringLiteral("expenses")).toLongLong();
    found.summary.expenseTotal = budget::Money::fromUnits(record.value(prefix + QStringLiteral("expenseTotal")).toLongLong());
    found.summary.incomeCount = record.value(prefix + QStringLiteral("income")).toLongLong();
    found.summary.incomeTotal = budget::Money::fromUnits(record.value(prefix + QStringLiteral("incomeTotal")).toLongLong());
    return found;
}

void forgetRecord(const QString& folder, const QString& fileName)
{
    if (!QFileInfo::exists(recordPath(folder)))
        return;
    QSettings record(recordPath(folder), QSettings::IniFormat);
    record.remove(fileName);
    record.sync();
}

// What a killed backup may have left in `folder` besides its temporary file
// (which the next claim removes): the lock file of the backup it was
// writing, and the record's own temporary file. A lock another program
// holds is left to it.
void removeLitter(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(RecordName + QLatin1Char('.')) && !name.endsWith(QStringLiteral(".lock"))) {
            QFile::remove(dir.filePath(name));
        } else if (name.endsWith(QStringLiteral(".lock")) && name != RecordName + QStringLiteral(".lock")) {
            const QString target = name.mid(1, name.size() - 6);
            if (!parseBackupName(target))
                continue;
            try {
                budget::BudgetLock::acquire(dir.filePath(target)); // released at once: its file goes
            } catch (const budget::DbError&) {
                // Held: a backup of another program is at work.
            }
        }
    }
}

BackupFailed failureOf(const budget::DbError& error, const QString& folder)
{
    const int primary = error.code() & 0xff;
    // Only the budget is read with the engine's damage codes: the copy's
    // own checks say what they find in words.
    if (budget::isDamageCode(error.code()))
        return BackupFailed(QStringLiteral("budget damaged"), error.description(), error.code());
    if (primary == SQLITE_FULL || (error.code() == SQLITE_IOERR_WRITE && QFileInfo(folder).isWritable()))
        return BackupFailed(DiskFull, QStringLiteral("There is not enough room in the backup folder %1.\n\n%2")
                                          .arg(QDir::toNativeSeparators(folder), error.description()));
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || !QFileInfo(folder).isWritable())
        return BackupFailed(FolderReadOnly, QStringLiteral("The backup folder %1 cannot be written.\n\n%2")
                                                .arg(QDir::toNativeSeparators(folder), error.description()));
    return BackupFailed(QStringLiteral("the copy could not be written"), error.description());
}

qint64 budgetBytes(const budget::Database& db)
{
    budget::Statement pages =
        db.prepare(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
    pages.next();
    return pages.integer(0);
}

BackupFailed copyFailure(int error, const QString& path)
{
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return BackupFailed(DiskFull, QStringLiteral("There is not enough room for the copy %1 (%2).")
                                          .arg(QDir::toNativeSeparators(path),
                                               QString::fromLocal8Bit(std::strerror(error))));
    return BackupFailed(QStringLiteral("the copy could not be written"),
                        QStringLiteral("The copy %1 could not be written (%2).")
                            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

// The file of `source`, whose read transaction is open, copied byte for
// byte into the empty file at `path`: its `bytes` pages. While a reader
// holds its lock no commit can write the file (rollback journal), so the
// bytes are those of the snapshot; the copy's checks against the snapshot's
// figures follow. A plain copy, not the engine's page by page one: about a
// third of the time, and the snapshot's lock, which saves wait for, is held
// that much shorter.
void copySnapshot(const budget::Database& source, qint64 bytes, const QString& path)
{
    const QString from = source.fileName();
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw BackupFailed(QStringLiteral("the copy could not be written"),
                           QStringLiteral("The budget %1 cannot be read (%2).")
                               .arg(QDir::toNativeSeparators(from), QString::fromLocal8Bit(std::strerror(errno))));
    const int out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw copyFailure(error, path);
    }
    std::vector<char> block(std::size_t(1) << 20);
    int failure = 0;
    qint64 left = bytes;
    while (left > 0 && failure == 0) {
        const ssize_t read = ::read(in, block.data(), std::size_t(std::min<qint64>(left, qint64(block.size()))));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            failure = read < 0 ? errno : EIO; // shorter than its pages: the checks would refuse it
            break;
        }
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out, block.data() + done, std::size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                failure = written < 0 ? errno : ENOSPC;
                break;
            }
            done += written;
        }
        left -= read;
    }
    ::close(in);
    if (::close(out) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        throw copyFailure(failure, path);
}

// A connection of its own to `path`, read-only, with a read transaction
// open: everything read from it until it goes is one snapshot.
struct Snapshot {
    budget::Database db;
    budget::BudgetFigures figures;

    explicit Snapshot(budget::Database opened) : db(std::move(opened))
    {
        db.exec(QStringLiteral("BEGIN"));
        figures = budget::figuresOf(db); // the first read starts the transaction
    }
    ~Snapshot() { release(); }
    // Ends the read transaction: a writer of the budget waits no longer.
    void release()
    {
        if (db.isOpen() && db.inTransaction())
            sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
};

// Writes `snapshot` (the figures read in it) to `target` through a
// replacement; returns the SHA-256 of what was written. The snapshot is
// released as soon as it is copied, so that the budget's writers wait only
// for the copy; the copy's one full check follows (FileReplacement::Check).
// `beforeRename` adds the caller's last steps.
QByteArray writeVerifiedCopy(Snapshot& snapshot, const QString& target, const QString& temporary,
                             const budget::BudgetLock* heldLock,
                             const std::function<void(const QString&)>& beforeRename = {})
{
    const QString folder = QFileInfo(target).absolutePath();
    const QStorageInfo storage(folder);
    const qint64 needed = budgetBytes(snapshot.db);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        throw BackupFailed(DiskFull, QStringLiteral("There is not enough room in %1: the copy needs %2 bytes, %3 are free.")
                                         .arg(QDir::toNativeSeparators(folder))
                                         .arg(needed)
                                         .arg(storage.bytesAvailable()));
    budget::FileReplacement replacement(target, temporary, heldLock);
    if (!replacement.claim())
        throw BackupFailed(QFileInfo(folder).isWritable() ? QStringLiteral("another backup is at work") : FolderReadOnly,
                           QStringLiteral("The copy cannot be written in %1: %2")
                               .arg(QDir::toNativeSeparators(folder), replacement.problem()));
    copySnapshot(snapshot.db, needed, replacement.temporaryPath());
    snapshot.release();
    QByteArray sha256;
    replacement.replace(
        snapshot.figures,
        [&](const QString& file) {
            if (beforeRename)
                beforeRename(file);
            sha256 = sha256Of(file);
        },
        budget::FileReplacement::Check::Full);
    return sha256;
}

QString nextBackupName(const QString& folder, QDateTime taken, const QString& reason)
{
    // Names sort by time: a backup is never named before one already there.
    QDateTime newest;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (const std::optional<BackupName> parsed = parseBackupName(name); parsed && parsed->taken > newest)
            newest = parsed->taken;
    taken = QDateTime(taken.date(), QTime(taken.time().hour(), taken.time().minute(), taken.time().second()));
    if (newest.isValid() && taken <= newest)
        taken = newest.addSecs(1);
    return backupFileName(taken, reason);
}

} // namespace

BackupFailed::BackupFailed(QString reason, const QString& description, int code)
    : budget::DbError(description, code), reason_(std::move(reason))
{
}

QString backupsBase()
{
    const QString home = qEnvironmentVariable("BUDGORA_HOME");
    const QString base = !home.isEmpty()
                             ? home
                             : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                   .filePath(QStringLiteral("Budgora/Budgora"));
    return QDir(base).filePath(QStringLiteral("backups"));
}

QString defaultBackupFolder(const QString& budgetFile)
{
    const QFileInfo info(budget::resolvedBudgetPath(budgetFile));
    const QString real = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(real.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return QDir(backupsBase()).filePath(info.completeBaseName() + QLatin1Char('-') + QString::fromLatin1(hash));
}

QString takeBackup(const QString& budgetFile, const QString& folder, const QString& reason, const QDateTime& now,
                   bool makeFolder)
{
    const QString shownFolder = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir()) {
        if (!makeFolder || !QDir().mkpath(folder)) {
            if (makeFolder)
                throw BackupFailed(FolderReadOnly,
                                   QStringLiteral("The backup folder %1 cannot be made.").arg(shownFolder));
            throw BackupFailed(FolderMissing, QStringLiteral("The backup folder %1 does not exist.").arg(shownFolder));
        }
    }
    if (!QFileInfo(folder).isWritable())
        throw BackupFailed(FolderReadOnly, QStringLiteral("The backup folder %1 cannot be written.").arg(shownFolder));
    removeLitter(folder);

    const QString target = QDir(folder).filePath(nextBackupName(folder, now, reason));
    try {
        Snapshot snapshot(budget::openConnection(budget::resolvedBudgetPath(budgetFile), budget::FileAccess::ReadOnly));
        const QByteArray sha256 = writeVerifiedCopy(snapshot, target, QDir(folder).filePath(TemporaryName), nullptr);
        writeRecord(folder, QFileInfo(target).fileName(), sha256, summaryOf(snapshot.figures));
    } catch (const BackupFailed&) {
        throw;
    } catch (const budget::DbError& error) {
        if (budget::isDamageCode(error.code()))
            throw failureOf(error, folder);
        // A copy found damaged may have copied damage of the budget itself
        // (made on the disk while it was read): that is the budget's damage,
        // told by its own notice.
        const budget::IntegrityReport budgetCheck = budget::IntegrityCheck(budget::resolvedBudgetPath(budgetFile)).run();
        if (budgetCheck.verdict == budget::IntegrityVerdict::Damaged)
            throw BackupFailed(QStringLiteral("budget damaged"), budgetCheck.detail, SQLITE_CORRUPT);
        throw failureOf(error, folder);
    }
    return target;
}

std::vector<BackupEntry> listBackups(const QString& folder)
{
    std::vector<BackupEntry> entries;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        const std::optional<BackupName> parsed = parseBackupName(name);
        if (!parsed)
            continue;
        BackupEntry entry;
        entry.path = dir.filePath(name);
        entry.fileName = name;
        entry.taken = parsed->taken;
        entry.reason = parsed->reason;
        entry.bytes = QFileInfo(entry.path).size();
        if (const std::optional<Record> record = readRecord(folder, name)) {
            entry.summary = record->summary;
            entry.summaryKnown = true;
        } else {
            try {
                entry.summary = summaryOf(budget::figuresOf(budget::openBudgetForReading(entry.path)));
                entry.summaryKnown = true;
            } catch (const budget::DbError&) {
                // Shown without figures; a restore of it is refused with the reason.
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

void checkBackup(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.isFile())
        throw BackupFailed(QStringLiteral("missing"), QStringLiteral("The backup %1 does not exist.").arg(shown));
    if (const std::optional<Record> record = readRecord(info.absolutePath(), info.fileName());
        record && sha256Of(path) != record->sha256)
        throw BackupFailed(QStringLiteral("changed"),
                           QStringLiteral("The backup %1 has changed since it was made: its contents no longer match "
                                          "what was recorded when it was verified.")
                               .arg(shown));
    try {
        const budget::Database db = budget::openBudgetForReading(path);
        const QString finding = budget::fullIntegrityFinding(path);
        if (!finding.isEmpty())
            throw budget::DbError(QStringLiteral("It is damaged: %1").arg(finding));
    } catch (const BackupFailed&) {
        throw;
    } catch (const budget::DbError& error) {
        throw BackupFailed(QStringLiteral("damaged"), QStringLiteral("The backup %1 does not pass the checks of a "
                                                                     "budget.\n\n%2")
                                                          .arg(shown, error.description()));
    }
}

void rotateBackups(const QString& folder, QDate today)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (parseBackupName(name))
            names << name;
    const QSet<QString> kept = keptByRotation(names, today);
    for (const QString& name : names)
        if (!kept.contains(name))
            deleteBackup(QDir(folder).filePath(name));
}

bool hasBackupOn(const QString& folder, QDate day, const QString& reason)
{
    const QString prefix = day.toString(Qt::ISODate) + QLatin1Char('T');
    for (const QString& name : QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files))
        if (const std::optional<BackupName> parsed = parseBackupName(name); parsed && parsed->reason == reason)
            return true;
    return false;
}

void deleteBackup(const QString& path)
{
    const QFileInfo info(path);
    if (QFile::remove(path) || !info.exists())
        forgetRecord(info.absolutePath(), info.fileName());
}

void copyBackupTo(const QString& backupPath, const QString& secondFolder)
{
    const QFileInfo info(backupPath);
    const QString name = info.fileName();
    // What the backup's record holds was verified when it was made: a copy
    // with the same bytes is that backup too. One without a record is
    // checked in full first.
    std::optional<Record> verified = readRecord(info.absolutePath(), name);
    if (!verified) {
        checkBackup(backupPath);
        verified = Record{sha256Of(backupPath), summaryOf(budget::figuresOf(budget::openBudgetForReading(backupPath)))};
    }
    if (!QFileInfo(secondFolder).isDir() && !QDir().mkpath(secondFolder))
        throw BackupFailed(FolderMissing, QStringLiteral("The folder %1 cannot be made.")
                                              .arg(QDir::toNativeSeparators(secondFolder)));
    removeLitter(secondFolder);
    const QStorageInfo storage(secondFolder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < info.size())
        throw BackupFailed(DiskFull, QStringLiteral("There is not enough room in %1: the copy needs %2 bytes, %3 are free.")
                                         .arg(QDir::toNativeSeparators(secondFolder))
                                         .arg(info.size())
                                         .arg(storage.bytesAvailable()));
    try {
        budget::FileReplacement replacement(QDir(secondFolder).filePath(name),
                                            QDir(secondFolder).filePath(TemporaryName));
        if (!replacement.claim())
            throw BackupFailed(QStringLiteral("another backup is at work"),
                               QStringLiteral("The copy cannot be written in %1: %2")
                                   .arg(QDir::toNativeSeparators(secondFolder), replacement.problem()));
        replacement.replaceByCopyOf(backupPath, verified->sha256);
        writeRecord(secondFolder, name, verified->sha256, verified->summary);
    } catch (const BackupFailed&) {
        throw;
    } catch (const budget::DbError& error) {
        throw failureOf(error, secondFolder);
    }
}

void replaceBudgetByBackup(const QString& budgetFile, const QString& backupPath, const budget::BudgetLock* heldLock)
{
    checkBackup(backupPath);
    const QString target = budget::resolvedBudgetPath(budgetFile);
    struct stat original {};
    const bool modeKnown = ::stat(QFile::encodeName(target).constData(), &original) == 0;
    try {
        Snapshot snapshot(budget::openBudgetForReading(backupPath));
        writeVerifiedCopy(snapshot, target, budget::temporaryBeside(target, QStringLiteral("restore")), heldLock,
                          [&](const QString& file) {
                              // The restored budget keeps the access rights of the one it replaces.
                              if (modeKnown && ::chmod(QFile::encodeName(file).constData(), original.st_mode & 07777) != 0)
                                  throw budget::DbError(QStringLiteral("The restored budget cannot be given the "
                                                                       "budget's access rights."));
                          });
    } catch (const BackupFailed&) {
        throw;
    } catch (const budget::DbError& error) {
        throw failureOf(error, QFileInfo(target).absolutePath());
    }
}

} // namespace transfers

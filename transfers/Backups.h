#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace budget {
class BudgetLock;
}

namespace transfers {

// Where the backups of budgets go unless the person chose another folder:
// "backups" under $BUDGORA_HOME when set, else under
// ~/.local/share/Budgora/Budgora.
QString backupsBase();
// The default folder of the backups of the budget file `budgetFile`:
// "<base>/<budget name>-<short hash of its real path>".
QString defaultBackupFolder(const QString& budgetFile);

// A backup that could not be made. reason() is a few plain words for the
// status line ("disk full", "folder missing", "folder read-only", "budget
// damaged"), the description says it in full; code() is the engine's code
// when it came from the engine.
class BackupFailed : public budget::DbError {
public:
    BackupFailed(QString reason, const QString& description, int code = 0);
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// What a backup holds, as its list shows it.
struct BackupSummary {
    qint64 expenseCount = 0;
    budget::Money expenseTotal;
    qint64 incomeCount = 0;
    budget::Money incomeTotal;
};

// One backup found in a folder.
struct BackupEntry {
    QString path;
    QString fileName;
    QDateTime taken;
    QString reason;
    qint64 bytes = 0;
    bool summaryKnown = false; // false when its figures could not be read
    BackupSummary summary;
};

// Takes a backup of the budget file `budgetFile` into `folder`, for
// `reason` (written in its name), at `now`; returns its path.
// The copy is made from one snapshot of the budget (a read transaction of a
// connection of its own, which also reads the row counts and sums that the
// copy must hold), written under a temporary name in the folder, checked
// (it opens as a budget, passes PRAGMA integrity_check and holds those
// figures), synced and renamed to its name (budget::FileReplacement). What
// a backup killed before left in the folder is removed first; the budget
// file is only read. Its record (size, figures, SHA-256) goes to the
// folder's list, so that a backup changed since is refused at restore.
// `makeFolder` makes a missing folder (the default one); otherwise a
// missing folder is a failure. Throws BackupFailed, leaving no new file.
QString takeBackup(const QString& budgetFile, const QString& folder, const QString& reason, const QDateTime& now,
                   bool makeFolder);

// The backups in `folder`, the newest first. Only read: the files are
// opened read-only, and only for those the folder's list has no record of.
std::vector<BackupEntry> listBackups(const QString& folder);

// Checks the backup at `path` without changing it: it matches the record
// taken when it was made (when there is one), opens as a budget, passes
// PRAGMA integrity_check and holds the figures recorded. Throws BackupFailed
// saying why it is refused.
void checkBackup(const QString& path);

// Deletes the backups of `folder` that rotation does not keep on `today`
// (keptByRotation), with their records.
void rotateBackups(const QString& folder, QDate today);

// True when `folder` holds a backup named for `reason` taken on `day`:
// only the names are read.
bool hasBackupOn(const QString& folder, QDate day, const QString& reason);

// Deletes one backup and its record.
void deleteBackup(const QString& path);

// Copies the backup at `backupPath` into `secondFolder` under the same
// name, byte for byte, through the same replacement: the copy counts once
// the bytes read and the bytes read back from the disk both have the
// SHA-256 its record holds (a backup without a record is checked first:
// checkBackup), and the copy gets the same record. Throws BackupFailed.
void copyBackupTo(const QString& backupPath, const QString& secondFolder);

// Replaces the budget file `budgetFile` by the backup at `backupPath`
// (checked first: checkBackup) through budget::FileReplacement; the new
// file keeps the budget's access rights. `heldLock` is this program's own
// lock on the budget. Throws BackupFailed; the budget file is then as it was.
void replaceBudgetByBackup(const QString& budgetFile, const QString& backupPath, const budget::BudgetLock* heldLock);

} // namespace transfers

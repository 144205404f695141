#pragma once

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace transfers {

// The reason written in a backup's name for the backup taken before a
// restore: such backups are kept until the person deletes them.
inline const QString BeforeRestoreReason = QStringLiteral("before restore");

// What a backup's file name says: "2026-12-13T10-15-00 open.bgd" is the
// backup taken on 13 December 2026 at 10:15:00 when the budget was opened.
struct BackupName {
    QDateTime taken;
    QString reason;
};

// The file name of a backup taken at `taken` for `reason`.
QString backupFileName(const QDateTime& taken, const QString& reason);
// What `fileName` says, or nothing when it is not the name of a backup.
std::optional<BackupName> parseBackupName(const QString& fileName);

// The backups that rotation keeps among `fileNames` (backup names; any other
// name is kept as it is) on the day `today`:
//   - the 10 newest;
//   - the newest of each of the 14 calendar days up to today;
//   - the newest of each of the 8 calendar weeks (Monday to Sunday) up to
//     this week;
//   - the newest of each of the 12 calendar months up to this month;
//   - every backup taken before a restore.
// The newest backup is always among them. The caller runs it only after a
// backup was verified, so that a failed attempt never deletes anything.
QSet<QString> keptByRotation(const QStringList& fileNames, QDate today);

} // namespace transfers

#pragma once

#include "platform/Registry.h"
#include "transfers/Backups.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace platform {
struct Session;
class Workspace;
} // namespace platform

namespace transfers {

// The window of the backups, by the name it is registered under.
inline const platform::WindowId BackupsWindowId = QStringLiteral("Backups");

// Keeps the automatic backups of the open budget: one when a budget is
// opened (at most once a day, in the background), one when the program
// leaves a budget that changed since its last backup, one before each
// command that changes many rows at once (Session::backUpBefore) and one on
// request. Each is verified (takeBackup) and then the folder is rotated
// (keptByRotation); a failure deletes nothing, is told once in plain words
// and stays in the status line (healthChanged) until a backup succeeds.
class BackupKeeper : public QObject {
    Q_OBJECT
public:
    BackupKeeper(platform::Workspace& workspace, platform::Session& session, QObject* parent = nullptr);
    ~BackupKeeper() override;

    // Registers "Back up now" (BackUpNow), the Backups window and its menu
    // entry (Backups).
    void install(platform::Registry& registry);

    // A budget became the open one: its daily backup, unless taken today,
    // started in the background (startBackUp) and left to run.
    void budgetOpened();
    // The program leaves the open budget (another is opened, or the program
    // ends): a backup when anything was committed since the last one.
    void leavingBudget(bool quitting = false);
    // Takes a verified backup of the open budget now; false (the failure
    // told once, when `tell`) when it could not be made. The copy and its
    // checks run on a thread of their own (startBackUp) while this one keeps
    // its events going, user input aside, under the busy cursor: the window
    // goes on painting, and the backup is made and verified when this returns.
    bool backUp(const QString& reason, bool tell = true);
    // Starts a backup of the open budget on a thread of its own and returns
    // at once (a backup already at work is waited for first); when it is
    // done, the health and the list are told, then `done` hears whether it
    // was made, unless the program is leaving. False when there is no
    // budget to back up.
    bool startBackUp(const QString& reason, bool tell = true, std::function<void(bool made)> done = {});
    // "Back up now": a backup in the background, and a message once it is made.
    void backUpNow();
    // Whether a backup is at work.
    bool isBackingUp() const { return running_ != nullptr; }
    // Waits, as backUp does, until the backup at work (if any) is done.
    void waitForBackup();

    // Replaces the open budget by the backup at `path` after a backup of it
    // "before restore", and opens it again; every view hears of the whole
    // budget replaced. A backup that fails the checks is refused, saying
    // why. False when nothing was replaced.
    bool restore(const QString& path);

    // The backup folder of the open budget, and whether it is the default one.
    QString folder() const;
    bool usesDefaultFolder() const;
    // Another folder for the open budget's backups; empty for the default.
    void setFolder(const QString& folder);
    // Whether each backup is also copied to the removable disk (or
    // $BUDGORA_BACKUP_DIR), as the security copy is.
    bool copiesToRemovableDisk() const;
    void setCopiesToRemovableDisk(bool copies);

    std::vector<BackupEntry> backups() const;
    // What the status line says of the backups: the last attempt failed, or
    // the newest good backup is more than a week old while the budget
    // changed since; empty when all is well.
    QString healthWarning() const;
    // The newest verified backup and its age, in plain words.
    QString newestBackupText() const;
    // What went wrong with the last copy to the removable disk; empty when nothing did.
    QString secondCopyProblem() const { return secondCopyProblem_; }

signals:
    void healthChanged(const QString& warning);
    void backupsChanged();
    // A backup started by startBackUp is done; `made` is false when it failed.
    void backupFinished(bool made);

private:
    QString stateKey() const;
    QVariant state(const QString& name, const QVariant& otherwise = {}) const;
    void setState(const QString& name, const QVariant& value);
    void failed(const BackupFailed& failure, bool tell);
    void tell(const QString& text);
    void announceHealth();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void finishBackup();

    struct Job;

    platform::Workspace& workspace_;
    platform::Session& session_;
    bool changedSinceBackup_ = false;
    // Why the newest attempt failed (kept in the state file as well, for the
    // next run); empty after a verified backup.
    QString failure_;
    QString failureDetail_;
    bool quiet_ = false; // while the keeper itself replaces the budget
    QString secondCopyProblem_;
    QStringList pendingNotices_; // told once the main window is shown
    // The backup at work on its own thread, and what it is told and tells.
    QThread* running_ = nullptr;
    std::shared_ptr<Job> job_;
};

} // namespace transfers

#include "transfers/BackupKeeper.h"

#include "budget/BudgetFile.h"
#include "budget/Dates.h"
#include "budget/Planning.h"
#include "platform/RemovableDisk.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/UserDialogs.h"
#include "platform/Workspace.h"
#include "transfers/BackupRotation.h"
#include "transfers/BackupsWindow.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QWidget>

namespace transfers {

namespace {

const QString InformationTitle = QStringLiteral("Information");
const QString OpenReason = QStringLiteral("open");
const QString LeaveReason = QStringLiteral("close");
const QString RequestReason = QStringLiteral("manual");
// A good backup older than this while the budget changed since is a warning.
constexpr int StaleAfterDays = 7;

QString statePath() { return QDir(backupsBase()).filePath(QStringLiteral("Backups.ini")); }

QDateTime now() { return QDateTime(platform::today(), QTime::currentTime()); }

} // namespace

BackupKeeper::BackupKeeper(platform::Workspace& workspace, platform::Session& session, QObject* parent)
    : QObject(parent), workspace_(workspace), session_(session)
{
    // A budget that cannot be written is not changed by the command: nothing to keep.
    session_.backupHook = [this](const QString& command) {
        if (!session_.db.isReadOnly() && !session_.db.isDamaged())
            backUp(QStringLiteral("before ") + command);
    };
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, [this] {
        if (!quiet_)
            changedSinceBackup_ = true;
    });
    if (QWidget* main = workspace_.mainWidget())
        main->installEventFilter(this);
}

BackupKeeper::~BackupKeeper() { session_.backupHook = {}; }

void BackupKeeper::install(platform::Registry& registry)
{
    registry.addCommand(QStringLiteral("BackUpNow"), [this](platform::Workspace&) {
        if (!session_.hasBudget())
            return;
        if (backUp(RequestReason))
            platform::dialogs().information(workspace_.mainWidget(), InformationTitle,
                                            QStringLiteral("The backup of %1 is made and verified.\n\n%2")
                                                .arg(session_.budgetPath, newestBackupText()));
    });
    registry.addCommand(QStringLiteral("Backups"), [](platform::Workspace& workspace) {
        workspace.showWindow(BackupsWindowId);
    });
    registry.addWindow(BackupsWindowId, [this](platform::Workspace& workspace) {
        return new BackupsWindow(*this, workspace, session_.decimalSeparator);
    },
                       platform::WindowRules().centred());
}

// ---------------------------------------------------------------- settings of each budget

QString BackupKeeper::stateKey() const
{
    return QFileInfo(defaultBackupFolder(session_.budgetPath)).fileName();
}

QVariant BackupKeeper::state(const QString& name, const QVariant& otherwise) const
{
    const QSettings settings(statePath(), QSettings::IniFormat);
    return settings.value(stateKey() + QLatin1Char('/') + name, otherwise);
}

void BackupKeeper::setState(const QString& name, const QVariant& value)
{
    QSettings settings(statePath(), QSettings::IniFormat);
    const QString key = stateKey() + QLatin1Char('/') + name;
    if (value.isNull())
        settings.remove(key);
    else
        settings.setValue(key, value);
}

QString BackupKeeper::folder() const
{
    const QString chosen = state(QStringLiteral("folder")).toString();
    return chosen.isEmpty() ? defaultBackupFolder(session_.budgetPath) : chosen;
}

bool BackupKeeper::usesDefaultFolder() const { return state(QStringLiteral("folder")).toString().isEmpty(); }

void BackupKeeper::setFolder(const QString& folder)
{
    const QString chosen = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    setState(QStringLiteral("folder"), chosen == defaultBackupFolder(session_.budgetPath) || chosen.isEmpty()
                                           ? QVariant()
                                           : QVariant(chosen));
    emit backupsChanged();
    announceHealth();
}

bool BackupKeeper::copiesToRemovableDisk() const { return state(QStringLiteral("removableDisk"), false).toBool(); }

void BackupKeeper::setCopiesToRemovableDisk(bool copies)
{
    setState(QStringLiteral("removableDisk"), copies ? QVariant(true) : QVariant());
}

// ---------------------------------------------------------------- taking backups

void BackupKeeper::budgetOpened()
{
    changedSinceBackup_ = false;
    failure_ = session_.hasBudget() ? state(QStringLiteral("failure")).toString() : QString();
    failureDetail_ = session_.hasBudget() ? state(QStringLiteral("failureDetail")).toString() : QString();
    // A budget that cannot be written (read-only, damaged, or still being
    // checked) cannot change either: its daily backup waits until it can.
    if (session_.hasBudget() && !session_.db.isReadOnly() && !session_.db.isDamaged()) {
        if (!hasBackupOn(folder(), platform::today(), OpenReason))
            backUp(OpenReason);
    }
    emit backupsChanged();
    announceHealth();
}

void BackupKeeper::leavingBudget(bool quitting)
{
    if (session_.hasBudget() && changedSinceBackup_ && !session_.db.isDamaged())
        backUp(LeaveReason, !quitting);
}

bool BackupKeeper::backUp(const QString& reason, bool tell)
{
    if (!session_.hasBudget())
        return false;
    const QString where = folder();
    QString taken;
    {
        platform::BusyCursor busy;
        try {
            taken = takeBackup(session_.budgetPath, where, reason, now(), usesDefaultFolder());
        } catch (const BackupFailed& failure) {
            // Damage found in the budget as it was read is told by the damage
            // notice alone, once the budget's own reading or check meets it.
            failed(failure, tell && !budget::isDamageCode(failure.code()));
            return false;
        }
        changedSinceBackup_ = false;
        failure_.clear();
        failureDetail_.clear();
        setState(QStringLiteral("failure"), QVariant());
        setState(QStringLiteral("failureDetail"), QVariant());
        // Only now, the newest attempt verified, may older backups go.
        rotateBackups(where, platform::today());
        secondCopyProblem_.clear();
        if (copiesToRemovableDisk()) {
            const QString disk = platform::removableDisk().destination();
            if (disk.isEmpty()) {
                secondCopyProblem_ = QStringLiteral("No removable disk was found for the second copy.");
            } else {
                try {
                    copyBackupTo(taken, QDir(disk).filePath(QFileInfo(where).fileName()));
                } catch (const BackupFailed& failure) {
                    secondCopyProblem_ = failure.description();
                }
            }
        }
    }
    emit backupsChanged();
    announceHealth();
    return true;
}

void BackupKeeper::failed(const BackupFailed& failure, bool tell)
{
    const QString previous = std::exchange(failure_, failure.reason());
    failureDetail_ = failure.description();
    setState(QStringLiteral("failure"), failure.reason());
    setState(QStringLiteral("failureDetail"), failure.description());
    // Told once: a failure goes on being shown in the status line, and a
    // message comes again only when the reason changes.
    if (tell && previous != failure.reason())
        this->tell(QStringLiteral("The backup of %1 could not be made (%2). Your budget is unchanged.\n\n%3")
                       .arg(session_.budgetPath, failure.reason(), failure.description()));
    emit backupsChanged();
    announceHealth();
}

void BackupKeeper::tell(const QString& text)
{
    QWidget* main = workspace_.mainWidget();
    if (main && !main->isVisible()) {
        pendingNotices_ << text;
        return;
    }
    platform::dialogs().information(main, InformationTitle, text);
}

bool BackupKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == workspace_.mainWidget() && !pendingNotices_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const QStringList notices = std::exchange(pendingNotices_, {});
            for (const QString& notice : notices)
                tell(notice);
        });
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- health

std::vector<BackupEntry> BackupKeeper::backups() const
{
    return session_.hasBudget() ? listBackups(folder()) : std::vector<BackupEntry>{};
}

QString BackupKeeper::healthWarning() const
{
    if (!session_.hasBudget())
        return {};
    if (!failure_.isEmpty())
        return QStringLiteral("Last backup failed: ") + failure_;
    QDateTime newest;
    for (const QString& name : QDir(folder()).entryList(QDir::Files))
        if (const std::optional<BackupName> parsed = parseBackupName(name); parsed && parsed->taken > newest)
            newest = parsed->taken;
    if (!newest.isValid())
        return {};
    const qint64 days = newest.date().daysTo(platform::today());
    if (days > StaleAfterDays && changedSinceBackup_)
        return QStringLiteral("No backup for %1 days").arg(days);
    return {};
}

QString BackupKeeper::newestBackupText() const
{
    const std::vector<BackupEntry> all = backups();
    if (all.empty())
        return QStringLiteral("No verified backup yet.");
    const BackupEntry& newest = all.front();
    const qint64 days = newest.taken.date().daysTo(platform::today());
    const QString age = days <= 0   ? QStringLiteral("today")
                        : days == 1 ? QStringLiteral("1 day old")
                                    : QStringLiteral("%1 days old").arg(days);
    return QStringLiteral("Newest verified backup: %1 (%2)")
        .arg(newest.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), age);
}

void BackupKeeper::announceHealth() { emit healthChanged(healthWarning()); }

// ---------------------------------------------------------------- restore

bool BackupKeeper::restore(const QString& path)
{
    QWidget* owner = workspace_.mainWidget();
    if (!session_.hasBudget())
        return false;
    const QString budgetFile = session_.budgetPath;
    if (session_.db.isReadOnly() && !session_.db.isDamaged()) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("The budget %1 cannot be written, so it cannot be replaced by "
                                                       "a backup.")
                                            .arg(budgetFile));
        return false;
    }
    try {
        platform::BusyCursor busy;
        checkBackup(path);
    } catch (const BackupFailed& refused) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("This backup cannot be restored.\n\n") + refused.description());
        return false;
    }
    // The budget as it is now, kept until the person deletes it: restoring
    // it undoes the restore. A damaged budget may not copy soundly: it is
    // replaced all the same.
    if (!backUp(BeforeRestoreReason, false) && !session_.db.isDamaged()) {
        platform::dialogs().information(
            owner, InformationTitle,
            QStringLiteral("The budget %1 is not replaced: it could not be backed up first.\n\n%2")
                .arg(budgetFile, failureDetail_));
        return false;
    }
    QString problem;
    {
        platform::BusyCursor busy;
        quiet_ = true;
        try {
            replaceBudgetByBackup(budgetFile, path, &session_.lock);
            const QString target = budget::resolvedBudgetPath(budgetFile);
            try {
                session_.lock.holdBudgetFile(target); // the new file, not the one it replaced
            } catch (const budget::DbError&) {
                // The lock file still marks the budget as in use.
            }
            session_.db.replaceWith(budget::openBudget(target));
            if (!session_.db.isReadOnly()) {
                const QDate today = platform::today();
                budget::EnsureMonthFollowUp(session_.db, budget::monthName(today.month()), today.year());
            }
        } catch (const budget::DbError& error) {
            problem = error.description();
        }
        quiet_ = false;
    }
    emit backupsChanged();
    announceHealth();
    if (!problem.isEmpty()) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("The backup could not be restored.\n\n") + problem);
        return false;
    }
    changedSinceBackup_ = false;
    platform::dialogs().information(
        owner, InformationTitle,
        QStringLiteral("The budget %1 is restored from the backup %2.\n\nThe budget as it was before is kept as the "
                       "newest \"before restore\" backup: restore that one to undo this.")
            .arg(budgetFile, QFileInfo(path).fileName()));
    return true;
}

} // namespace transfers

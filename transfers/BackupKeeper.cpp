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
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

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

// One backup as its thread makes it: what it is given, then what came of
// it. Only files are touched there, on connections of their own; the
// keeper's state and settings are changed on the window's thread once it
// is done (finishBackup).
struct BackupKeeper::Job {
    QString budgetPath;
    QString folder;
    QString reason;
    QDateTime taken;
    QDate today;
    bool makeFolder = false;
    bool tell = true;
    bool changedBefore = false; // the keeper's mark, given back when the backup fails
    bool secondCopy = false;
    QString secondFolder; // empty when no removable disk was found
    std::function<void(bool made)> done;

    std::optional<BackupFailed> failure;
    QString secondCopyProblem;

    void run()
    {
        QString written;
        try {
            written = takeBackup(budgetPath, folder, reason, taken, makeFolder);
        } catch (const BackupFailed& failed) {
            failure = failed;
            return;
        } catch (const std::exception& error) {
            failure = BackupFailed(QStringLiteral("the copy could not be written"), QString::fromStdString(error.what()));
            return;
        }
        try {
            // Only now, the newest attempt verified, may older backups go.
            rotateBackups(folder, today);
            if (!secondCopy)
                return;
            if (secondFolder.isEmpty())
                secondCopyProblem = QStringLiteral("No removable disk was found for the second copy.");
            else
                copyBackupTo(written, secondFolder);
        } catch (const BackupFailed& failed) {
            secondCopyProblem = failed.description();
        } catch (const std::exception& error) {
            secondCopyProblem = QString::fromStdString(error.what());
        }
    }
};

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

BackupKeeper::~BackupKeeper()
{
    session_.backupHook = {};
    // A backup at work is let finish: it only ever renames a whole, checked file.
    if (running_) {
        running_->wait();
        delete running_;
    }
}

void BackupKeeper::install(platform::Registry& registry)
{
    registry.addCommand(QStringLiteral("BackUpNow"), [this](platform::Workspace&) {
        if (!session_.hasBudget())
            return;
        backUpNow();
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
    // It runs in the background, as "Back up now" does: the person works
    // meanwhile, and the health and the list follow when it is done. What
    // must have a backup before it writes waits for it (startBackUp).
    if (session_.hasBudget() && !session_.db.isReadOnly() && !session_.db.isDamaged()) {
        const QDate today = platform::today();
        const bool takingIt = job_ && job_->reason == OpenReason && job_->today == today &&
                              job_->budgetPath == session_.budgetPath;
        if (!takingIt && !hasBackupOn(folder(), today, OpenReason))
            startBackUp(OpenReason);
    }
    emit backupsChanged();
    announceHealth();
}

void BackupKeeper::leavingBudget(bool quitting)
{
    // The budget may be compacted or closed next: a backup reading it ends
    // first, and tells nothing more when the program ends.
    if (job_ && quitting) {
        job_->tell = false;
        job_->done = {};
    }
    waitForBackup();
    if (session_.hasBudget() && changedSinceBackup_ && !session_.db.isDamaged())
        backUp(LeaveReason, !quitting);
}

bool BackupKeeper::backUp(const QString& reason, bool tell)
{
    if (!startBackUp(reason, tell))
        return false;
    const std::shared_ptr<Job> mine = job_;
    while (job_ == mine)
        waitForBackup();
    return !mine->failure;
}

bool BackupKeeper::startBackUp(const QString& reason, bool tell, std::function<void(bool made)> done)
{
    waitForBackup();
    if (!session_.hasBudget())
        return false;
    auto job = std::make_shared<Job>();
    job->budgetPath = session_.budgetPath;
    job->folder = folder();
    job->reason = reason;
    job->taken = now();
    job->today = platform::today();
    job->makeFolder = usesDefaultFolder();
    job->tell = tell;
    job->done = std::move(done);
    job->secondCopy = copiesToRemovableDisk();
    if (job->secondCopy) {
        const QString disk = platform::removableDisk().destination();
        if (!disk.isEmpty())
            job->secondFolder = QDir(disk).filePath(QFileInfo(job->folder).fileName());
    }
    // What is committed from here on is not in this backup.
    job->changedBefore = std::exchange(changedSinceBackup_, false);
    job_ = job;
    running_ = QThread::create([job] { job->run(); });
    connect(running_, &QThread::finished, this, &BackupKeeper::finishBackup, Qt::QueuedConnection);
    running_->start();
    return true;
}

void BackupKeeper::backUpNow()
{
    // The person goes on working meanwhile; the health and the list show the
    // backup when it is done, and a message says so.
    const QString budget = session_.budgetPath;
    startBackUp(RequestReason, true, [this, budget](bool made) {
        if (made)
            platform::dialogs().information(workspace_.mainWidget(), InformationTitle,
                                            QStringLiteral("The backup of %1 is made and verified.\n\n%2")
                                                .arg(budget, newestBackupText()));
    });
}

void BackupKeeper::waitForBackup()
{
    if (!running_)
        return;
    platform::BusyCursor busy;
    // The window goes on painting and its timers run; what the person
    // types or clicks meanwhile is handled once the backup is done.
    QEventLoop loop;
    connect(this, &BackupKeeper::backupFinished, &loop, &QEventLoop::quit);
    while (running_)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void BackupKeeper::finishBackup()
{
    if (!running_)
        return;
    running_->wait();
    delete std::exchange(running_, nullptr);
    const std::shared_ptr<Job> job = std::exchange(job_, nullptr);
    const bool made = !job->failure;
    if (!made) {
        changedSinceBackup_ = changedSinceBackup_ || job->changedBefore;
        // Damage found in the budget as it was read is told by the damage
        // notice alone, once the budget's own reading or check meets it.
        failed(*job->failure, job->tell && !budget::isDamageCode(job->failure->code()));
    } else {
        failure_.clear();
        failureDetail_.clear();
        setState(QStringLiteral("failure"), QVariant());
        setState(QStringLiteral("failureDetail"), QVariant());
        secondCopyProblem_ = job->secondCopyProblem;
        emit backupsChanged();
        announceHealth();
    }
    emit backupFinished(made);
    if (job->done)
        job->done(made);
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
    // Rotation at work may be about to delete the chosen backup: it ends first.
    waitForBackup();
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

#include "transfers/BudgetWatch.h"

#include "budget/BudgetFile.h"
#include "budget/Dates.h"
#include "budget/Planning.h"
#include "budget/VerifiedState.h"
#include "platform/Session.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace transfers {

namespace {

// A check that stepped aside for a save starts again after this pause.
constexpr int RetryAfterMs = 2000;
// Notices wait for a modal dialog to close, looking again this often.
constexpr int NoticePollMs = 200;

QString lockNotice(const QString& budgetFile, const QString& problem)
{
    return QStringLiteral("The budget %1 is open, but Budgora could not mark it as in use (%2).\n\n"
                          "Another Budgora could open it at the same time, and the changes made in one could then "
                          "overwrite those made in the other.")
        .arg(budgetFile, problem);
}

QString readOnlyNotice(const QString& budgetFile)
{
    return QStringLiteral("The budget file %1 is read-only.\n\n"
                          "Budgora shows what it holds, but can save nothing into it: new expenses and other "
                          "changes are refused, and the file is not compacted when the program ends. To change "
                          "it, get the right to write it, or copy it to a place of your own and open the copy.")
        .arg(budgetFile);
}

QString newerFormatNotice(const QString& budgetFile)
{
    return QStringLiteral("The budget file %1 was written by a newer version of Budgora.\n\n"
                          "This version shows what it holds, but saves nothing into it, so as not to spoil what the "
                          "newer version keeps there: new expenses and other changes are refused, and the file is "
                          "not compacted when the program ends. To change it, use the newer version of Budgora.")
        .arg(budgetFile);
}

} // namespace

BudgetWatch::BudgetWatch(QWidget& window, platform::Session& session)
    : QObject(&window), window_(window), session_(session)
{
    window_.installEventFilter(this);
}

BudgetWatch::~BudgetWatch()
{
    stop();
    session_.db.setDamageObserver({}); // it would call this object
}

QString BudgetWatch::damageNotice(const QString& budgetFile)
{
    return QStringLiteral("The budget file %1 is damaged.\n\n"
                          "Budgora goes on showing what can still be read from it, but writes nothing more to it: "
                          "new expenses and other changes are not saved, and the file is not compacted when the "
                          "program ends. Open a security copy of this budget, or have the file repaired.")
        .arg(budgetFile);
}

void BudgetWatch::watchForDamage()
{
    budget::Database& db = session_.db;
    const QString notice = damageNotice(db.fileName());
    db.setDamageObserver(
        [this, generation = generation_, notice] {
            // Called inside a failing statement: the notice waits for the event loop.
            if (generation == generation_)
                tell(notice);
        },
        // Until it is shown (the window may not be up yet), the notice tells
        // every failure the damage causes, not only the first.
        [this, generation = generation_, notice] { return generation == generation_ && notices_.contains(notice); });
}

void BudgetWatch::budgetOpened()
{
    stop();
    const unsigned generation = generation_;
    budget::Database& db = session_.db;
    watchForDamage();
    // A budget found damaged at opening is opened read-only: the damage
    // notice alone says why, and there is nothing left to check.
    if (db.isDamaged()) {
        tell(damageNotice(db.fileName()));
        return;
    }
    // A budget that cannot be written cannot be overwritten either: the
    // missing lock does not matter then. One being checked is read-only
    // only until its check has passed.
    if (db.isBeingChecked()) {
        if (!session_.lock.problem().isEmpty())
            tell(lockNotice(db.fileName(), session_.lock.problem()));
        scheduleCheck(generation, 0);
        return;
    }
    if (db.isReadOnly())
        tell(budget::isOfNewerFormat(db) ? newerFormatNotice(db.fileName()) : readOnlyNotice(db.fileName()));
    else if (!session_.lock.problem().isEmpty())
        tell(lockNotice(db.fileName(), session_.lock.problem()));
    if (window_.isVisible())
        scheduleCheck(generation, 0);
    else
        startWhenShown_ = true;
}

void BudgetWatch::stop()
{
    if (check_)
        check_->stop();
    if (thread_.joinable())
        thread_.join();
    check_.reset();
    startWhenShown_ = false;
    checkScheduled_ = false;
    ++generation_; // results and retries of the check that ran are dropped
}

void BudgetWatch::scheduleCheck(unsigned generation, int delayMs)
{
    checkScheduled_ = true;
    QTimer::singleShot(delayMs, this, [this, generation] {
        if (generation != generation_)
            return;
        checkScheduled_ = false;
        startCheck(generation);
    });
}

void BudgetWatch::startCheck(unsigned generation)
{
    if (generation != generation_ || thread_.joinable() || !session_.hasBudget() || session_.db.isDamaged())
        return;
    // Found as this program last verified and left it, and so still: there
    // is nothing to check. A file changed since its opening is checked.
    if (session_.db.wasFoundAsLastVerified() && budget::isAsLastVerified(session_.db.fileName()))
        return;
    check_ = std::make_shared<budget::IntegrityCheck>(session_.db.fileName(),
                                                      session_.db.isBeingChecked() ? budget::IntegrityCheck::Depth::Full
                                                                                   : budget::IntegrityCheck::Depth::Quick);
    thread_ = std::thread([this, check = check_, generation] {
        const budget::IntegrityReport report = check->run();
        // Posted to this object: dropped if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, generation, report] { checkFinished(generation, report); }, Qt::QueuedConnection);
    });
}

void BudgetWatch::checkFinished(unsigned generation, const budget::IntegrityReport& report)
{
    if (generation != generation_)
        return; // stop() has joined that thread already
    if (thread_.joinable())
        thread_.join(); // its last step was to post this call
    check_.reset();
    const bool wasBeingChecked = session_.db.isBeingChecked();
    if (wasBeingChecked && report.verdict != budget::IntegrityVerdict::Interrupted)
        session_.db.setBeingChecked(false);
    switch (report.verdict) {
    case budget::IntegrityVerdict::Damaged:
        session_.db.markDamaged();
        break;
    case budget::IntegrityVerdict::Interrupted:
        scheduleCheck(generation, RetryAfterMs);
        break;
    case budget::IntegrityVerdict::Sound:
        if (wasBeingChecked)
            becomeWritable();
        break;
    case budget::IntegrityVerdict::Unchecked:
        if (wasBeingChecked)
            tell(QStringLiteral("The budget file %1 could not be checked (%2), so Budgora only shows what it holds "
                                "and saves nothing into it.")
                     .arg(session_.db.fileName(), report.detail));
        break;
    }
}

void BudgetWatch::becomeWritable()
{
    const QString file = session_.db.fileName();
    try {
        session_.db.replaceWith(budget::openCheckedBudget(file));
    } catch (const budget::DbError& error) {
        tell(QStringLiteral("The budget file %1 was checked, but it could not be opened for writing: %2")
                 .arg(file, error.description()));
        return;
    }
    watchForDamage();
    if (session_.db.isReadOnly()) {
        tell(budget::isOfNewerFormat(session_.db) ? newerFormatNotice(file) : readOnlyNotice(file));
    } else {
        const QDate today = platform::today();
        const QString month = budget::monthName(today.month());
        try {
            budget::EnsureMonthFollowUp(session_.db, month, today.year());
        } catch (const budget::DbError& error) {
            tell(QStringLiteral("The follow-up of %1 %2 could not be written into the budget: %3")
                     .arg(month, QString::number(today.year()), error.description()));
        }
    }
    emit budgetVerified();
}

void BudgetWatch::tell(const QString& text)
{
    notices_ << text;
    if (noticesScheduled_)
        return;
    noticesScheduled_ = true;
    QTimer::singleShot(0, this, &BudgetWatch::showNotices);
}

void BudgetWatch::showNotices()
{
    if (!window_.isVisible())
        return; // shown again with the window
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(NoticePollMs, this, &BudgetWatch::showNotices);
        return;
    }
    noticesScheduled_ = false;
    while (!notices_.isEmpty())
        platform::dialogs().information(&window_, QStringLiteral("Information"), notices_.takeFirst());
}

bool BudgetWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Show) {
        if (startWhenShown_) {
            startWhenShown_ = false;
            scheduleCheck(generation_, 0);
        }
        if (!notices_.isEmpty())
            QTimer::singleShot(0, this, &BudgetWatch::showNotices);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace transfers

#pragma once

#include "budget/IntegrityCheck.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <thread>

class QWidget;

namespace platform {
struct Session;
}

namespace transfers {

// Looks after the open budget for the main window. Once the window is up it
// runs the budget's integrity check on a thread of its own (a second,
// read-only connection), and it tells the person, once per budget, when the
// budget turns out damaged (found by the check or by any statement: from
// then on the budget's Database refuses every write), when the budget is
// read-only (or of a newer format, and so only read), or when it could not
// be locked against other Budgoras. Notices
// wait until the window is visible and no modal dialog is up.
//
// A budget opened before its full check (Database::isBeingChecked: too
// large to check at opening) gets the full check instead, at once; once
// it passes, the budget is opened for writing (budget::openCheckedBudget)
// in place of the read-only one, the current month gets its follow-up
// rows and budgetVerified() is emitted. One that fails stays read-only,
// marked damaged, with the damage notice. A budget found at opening as
// this program last verified and left it (Database::wasFoundAsLastVerified)
// gets no check behind the window while the file is still so.
class BudgetWatch : public QObject {
    Q_OBJECT
public:
    BudgetWatch(QWidget& window, platform::Session& session);
    ~BudgetWatch() override;

    // The session's budget was just opened or created.
    void budgetOpened();
    // Ends a running check and waits for its thread; the budget file may
    // then be replaced or closed.
    void stop();
    // True while a check runs or waits to run behind the window.
    bool isChecking() const { return thread_.joinable() || startWhenShown_ || checkScheduled_; }
    // Shows `text` over the window as soon as it can (title "Information").
    void tell(const QString& text);

    // The notice of a damaged budget.
    static QString damageNotice(const QString& budgetFile);

signals:
    // The budget that was being checked passed its check and is now open
    // for writing.
    void budgetVerified();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchForDamage();
    void becomeWritable();
    void scheduleCheck(unsigned generation, int delayMs);
    void startCheck(unsigned generation);
    void checkFinished(unsigned generation, const budget::IntegrityReport& report);
    void showNotices();

    QWidget& window_;
    platform::Session& session_;
    std::shared_ptr<budget::IntegrityCheck> check_; // the one running on thread_
    std::thread thread_;
    unsigned generation_ = 0; // a new one for every budget and every stop
    bool startWhenShown_ = false;
    bool checkScheduled_ = false;
    bool noticesScheduled_ = false;
    QStringList notices_;
};

} // namespace transfers

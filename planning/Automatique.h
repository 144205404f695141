#pragma once

#include "planning/PlanningLogic.h"
#include "platform/Workspace.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace platform {
struct Session;
}

namespace planning {

// The automatic monthly-planning window: plans every category at once,
// either by copying an earlier month's planning snapshot (the copy way) or
// from what each category spent in an earlier month, raised or lowered by a
// percentage (the way from spending). Its lists are read when it is built,
// and again only when it comes back after another budget was opened or the
// month changed; it hides itself when it stops being the active window, and
// closes after a planning is done, opening the manual planning window on the
// result.
//
// Its sources: Automatique.cpp (opening, ways, commands, activation),
// AutomatiqueLayout.cpp (the controls).
class Automatique : public QWidget, public platform::WorkingWindow {
    Q_OBJECT
public:
    // Reads the months of the lists from the session's budget; a refusal is thrown.
    Automatique(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);

    // Runs the chosen way.
    void Command1_Click();

    bool copyWaySelected() const;
    // The way from spending as the controls set it.
    SpendingPlan spendingPlan() const;

    // Selects the copy way; lists read for another budget or month are read
    // again. (The main window closes and hides the others, and hides this
    // one when it is left: it keeps its lists and choices; see install.)
    void activated() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Reads the month lists for the session's budget and the current month, and names that month.
    void readMonths();
    void selectWay(bool copy);
    void percentChanged(int index);
    void runCopy();
    void runFromSpending();
    // After either way: the manual planning window on the result, this one closed.
    QWidget* finish();

    platform::Workspace& workspace_;
    platform::Session& session_;
    budget::MonthYear current_;  // the current month when the lists were read
    QString listsBudget_;        // the budget they were read from

    QLabel* title_ = nullptr;          // Label2
    QButtonGroup* ways_ = nullptr;
    QRadioButton* option_[2] = {};     // Option1(0) from spending, Option1(1) copy
    QListWidget* copyMonths_ = nullptr;     // List1
    QListWidget* spendingMonths_ = nullptr; // List2
    QLabel* intoMonth_ = nullptr;      // Label3(2)
    QLabel* adjust_[2] = {};           // Label1(1), Label1(2)
    QScrollBar* percent_[2] = {};      // VScroll1(0), VScroll1(1)
    QLabel* percentShown_[2] = {};     // Label5(0), Label5(1)
    QComboBox* direction_[2] = {};     // Combo1(0), Combo1(1)
    QPushButton* activate_ = nullptr;  // Command1
};

} // namespace planning

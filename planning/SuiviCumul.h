#pragma once

#include "planning/FollowUpLogic.h"
#include "planning/FollowUpReport.h"
#include "platform/Workspace.h"

#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QScrollBar;
class QTableView;

namespace platform {
struct Session;
}

namespace planning {

class FollowUpModel;

// The monthly cumulative follow-up: four months side by side, for every
// category that has expenses what was planned (the month's snapshot) and
// what was spent, with each month's planned, spent and income totals. The
// scroll bar moves the months back in time one month per change and
// forward again to the month it opened on; a double-click on a spent amount
// lists its expenses in the results window; a button writes the display as
// an HTML page. It hides itself when it stops being the active window and
// keeps its months; the session's month window follows its steps, and is
// back at the current month once it is gone. A committed change of what it
// shows (FollowUpChanges) discards it.
//
// Its sources: SuiviCumul.cpp (fill, steps, drill-down, report, activation),
// SuiviCumulLayout.cpp (the controls and their widths).
class SuiviCumul : public QWidget, public platform::WorkingWindow {
    Q_OBJECT
public:
    // Fills the display from the session's month window; a refusal of the
    // budget is thrown and no window is made.
    SuiviCumul(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);
    ~SuiviCumul() override;

    // A change of the scroll bar to `value` (0 at the start, growing
    // towards the past): one step of one month.
    // Steps month by month until the window is `monthsBack` months before
    // today's (or a step cannot be done), then puts the thumb where it is.
    void moveTo(int monthsBack);
    // One month back or forward; false when it could not be done.
    bool step(bool back);
    // The double-click of a grid cell or of total Label4(`label`); only
    // realised amounts list anything.
    void drillDownCell(int row, int column);
    void drillDownTotal(int label);
    // Command2: writes the report and opens it.
    void showReport();
    // What the window shows, for the report.
    FollowUpDisplay display() const;

    // Brings the status line back (the main window then hides this window).
    void deactivated() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FillFollowUp();
    void showCaptions();
    void showTotals(int entry, const MonthTotals& totals);
    void drillDown(int entry, const std::optional<QString>& category);
    QString amountText(budget::Money amount) const;
    QString plannedText(const FollowUpCell& cell, const QString& marker) const;
    void informationMessage(const QString& text);
    // Widens the columns to their texts, the labels above and under them with them.
    void fitColumns();

    platform::Workspace& workspace_;
    platform::Session& session_;
    MonthSteps steps_; // the months the window stepped back from

    FollowUpModel* model_ = nullptr;
    QLabel* title_ = nullptr;                 // Label5
    QScrollBar* scroll_ = nullptr;            // HScroll1 (its values run the other way: 100 - value)
    QLabel* categories_ = nullptr;            // Label1
    std::array<QLabel*, 4> captions_{};       // Label3(0..3)
    std::array<QLabel*, 8> headers_{};        // Label2(0..7)
    QTableView* grid_ = nullptr;              // Grid1
    QLabel* expensesCaption_ = nullptr;       // Label7
    std::array<QLabel*, 8> totals_{};         // Label4(0..7)
    QLabel* incomeCaption_ = nullptr;         // Label8
    std::array<QLabel*, 4> income_{};         // Label9(0..3)
    QPushButton* report_ = nullptr;           // Command2
};

} // namespace planning

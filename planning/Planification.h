#pragma once

#include "budget/Planning.h"
#include "platform/Workspace.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace platform {
struct Session;
}

namespace platform {
class AmountEdit;
}

namespace planning {

class ColumnTotals;
class MessageEdit;
class PlanningModel;

// The manual monthly-planning window: every category's warning and exceeded
// amounts with their messages in a read-only grid; the current row is edited
// in the frame below it and saved. Each opening and each save totals the
// planning and takes the current month's snapshot for the follow-up. It
// closes itself when it stops being the active window.
//
// Its sources: Planification.cpp (opening, rows, save, totals, activation),
// PlanificationLayout.cpp (the controls).
class Planification : public QWidget, public platform::WorkingWindow {
    Q_OBJECT
public:
    // Reads the planning from the session's budget (a refusal is thrown),
    // totals it and takes the current month's snapshot (a refusal of that is
    // shown, and the window still opens).
    Planification(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);

    // The totals refresh: both totals again, and the current month's snapshot.
    void DBGrid1_AfterUpdate();
    // Reads every row again (after an automatic planning), then the totals refresh.
    void reload();
    // BtnEnregistrer: saves the frame into the current row.
    void save();

private:
    void buildControls();
    void loadRows();
    // DBGrid1 row change: the current row into the frame.
    void loadCurrentRow();
    // False, once told, when the totals cannot be read.
    bool showTotals();
    void reportFailure(const QString& description);
    budget::PlanningRow frameRow(const budget::PlanningRow& current) const;

    platform::Workspace& workspace_;
    platform::Session& session_;

    PlanningModel* model_ = nullptr;
    QLabel* title_ = nullptr;            // Label1
    QTableView* grid_ = nullptr;         // DBGrid1
    ColumnTotals* totals_ = nullptr;     // Label7, Label4(0), Label4(1)
    QLineEdit* category_ = nullptr;      // Text5
    platform::AmountEdit* warning_ = nullptr;  // Text1
    platform::AmountEdit* exceeded_ = nullptr; // Text2
    MessageEdit* warningMessage_ = nullptr;    // Text3
    MessageEdit* exceededMessage_ = nullptr;   // Text4
    QPushButton* save_ = nullptr;        // BtnEnregistrer
};

} // namespace planning

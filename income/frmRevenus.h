#pragma once

#include "budget/Changes.h"
#include "income/IncomeLogic.h"
#include "platform/Workspace.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <exception>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace platform {
struct Session;
}

namespace platform {
class AmountEdit;
}

namespace income {

class IncomeModel;

// The income window: its top half lists the income of today's month, of
// today's year or of all time, newest first, with their total and a delete
// button; its bottom half takes a new income (source, description, date
// chosen with the calendar, amount) and saves it. Every change of the listing
// refreshes the main window's status line; a save or a delete discards the
// follow-up. Other working windows close it when they become active.
//
// Its sources: frmRevenus.cpp (listing, save, delete, calendar),
// frmRevenusLayout.cpp (the controls).
class frmRevenus : public QWidget, public platform::WorkingWindow, public platform::CalendarClient {
    Q_OBJECT
public:
    // Lists the month's income; a refusal of the budget is thrown. (The main
    // window first hides or closes the other windows, see install.)
    frmRevenus(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);

    ListingMode mode() const { return mode_; }
    // Option1: lists in `mode`, then the total.
    void listIn(ListingMode mode);
    // BtnEnregistrer, or Enter in TxtMontant. The listing follows the
    // budget's change of income, as it follows any other.
    void save();
    // Command1, or Delete in the grid: the current income, once confirmed.
    void erase();
    // Command2, or Enter in Text3.
    void openCalendar();
    // DBGrid1_AfterUpdate: the total of the listed income, then the status line.
    void DBGrid1_AfterUpdate();

    QDate calendarDate() const override { return date_; }
    void setCalendarDate(QDate date) override;
    std::optional<QPoint> calendarPosition() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadRows();
    // The listing and its total read again; a failure is reported.
    void relist();
    void showTotal();
    // A committed change of the budget: the listing follows its income.
    void budgetChanged(budget::Changes changes);
    void clearEntry();
    // Tells a failure in a box of that title, unless the damaged-budget notice tells it.
    void reportFailure(const QString& title, const std::exception& error);

    platform::Workspace& workspace_;
    platform::Session& session_;
    ListingMode mode_ = ListingMode::Monthly;
    QDate date_;

    IncomeModel* model_ = nullptr;
    std::array<QRadioButton*, 3> options_{}; // Option1(0) all, (1) yearly, (2) monthly
    QPushButton* delete_ = nullptr;          // Command1
    QTableView* grid_ = nullptr;             // DBGrid1
    QLabel* total_ = nullptr;                // Label4(0)
    QLineEdit* source_ = nullptr;            // Text1
    QPlainTextEdit* description_ = nullptr;  // Text2
    QLineEdit* dateText_ = nullptr;          // Text3
    QPushButton* calendar_ = nullptr;        // Command2
    platform::AmountEdit* amount_ = nullptr; // TxtMontant
    QPushButton* save_ = nullptr;            // BtnEnregistrer
};

} // namespace income

#pragma once

#include "budget/ExpenseSearch.h"
#include "platform/Workspace.h"

#include <QWidget>

class QTableView;

namespace platform {
struct Session;
}

namespace search {

class ResultsModel;

// The results window: the found expenses in a read-only grid, maximised in
// the main window, with the search's statistics in the main window's second
// status line and the "&Table" menu while it is the active window. It is
// closed when it stops being the active one (its rules, see install).
//
// Its sources: Form3.cpp (opening, sorting, columns, activation),
// Form3Commands.cpp (modify, erase, describe, displayed fields),
// Form3Reports.cpp (the reports and the graph).
class Form3 : public QWidget, public platform::WorkingWindow, public platform::ResultsOwner {
    Q_OBJECT
public:
    Form3(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);

    // Lists the query's expenses (hiding the search window) and shows this
    // window; false, and the window closed, when none is found.
    bool openResults(const budget::ExpenseQuery& query, const platform::StatisticsWriter& statistics) override;
    // The query of the rows shown, with the order they are shown in.
    const budget::ExpenseQuery& currentQuery() const { return query_; }
    ResultsModel& model() const { return *model_; }

    // A click on column `column`'s heading: the rows again in ascending order
    // of that column. A failure leaves the rows as they were, silently.
    void sortByColumn(int column);
    // Widths, captions and visibility of the seven columns.
    void FormatResultColumns();

    // The "&Table" menu's commands.
    void ModifyActiveExpense();
    void EraseActiveExpense();
    void ViewDescription();
    // Shows or hides results column `column` and keeps the choice.
    void toggleField(int column);
    // The reports of the rows shown, in their order and with the shown
    // fields, written in the application directory and opened with the
    // desktop's default program: Report.htm, Report.xlsx; and Graph.xlsx,
    // the totals by category and payment mode under the search window's
    // criteria with their chart.
    void htmlReport();
    void spreadsheetReport();
    void graph();

    void activated() override;
    void deactivated() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int activeRow() const;
    // The width of a cell that shows `text` whole, in the grid's font and style.
    int cellWidth(const QString& text) const;
    // The width of the widest value results column `column` can show, for
    // the columns whose values have a widest form (dates, amounts); else 0.
    int widestValueWidth(int column) const;
    // The statistics without an erased expense of that amount.
    void forgetFound(budget::Money amount);
    void focusGrid();

    platform::Workspace& workspace_;
    platform::Session& session_;
    ResultsModel* model_ = nullptr;
    QTableView* grid_ = nullptr; // DBGrid1
    budget::ExpenseQuery query_;
    budget::SearchStatistics found_;            // of the rows shown
    platform::StatisticsWriter writeStatistics_; // the statistics line of the search that listed them
    platform::StatisticsTexts statistics_;
};

} // namespace search

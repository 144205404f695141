#pragma once

#include "budget/ExpenseSearch.h"
#include "search/ExpenseReport.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {
class Workbook;
}

namespace search {

// Amounts in the workbooks: numbers shown with two decimals and a dollar
// sign after.
inline const QString MoneyFormat = QStringLiteral("0.00\"$\"");
// The total under the amounts: a number shown with its label.
inline const QString TotalFormat = QStringLiteral("\"Total : \"0.00\"$\"");

// The spreadsheet's number format that shows dates as `pattern` (a date
// display pattern: D, DD, M, MM, MMM, MMMM, YYYY in any letter case, spaces,
// hyphens, commas, full stops and slashes), or nothing when it has none.
std::optional<QString> spreadsheetDateFormat(const QString& pattern);

// The spreadsheet report: "Expenses report" in A1 at 14 points; the shown
// fields in the reports' order from column A, their headings in row 4, bold
// and shaded, with filter buttons, and the expenses from row 5 at 8 points;
// the total of the amounts, labelled, at 8 points, under the last amount.
// Texts are always texts, amounts numbers, dates dates where the date format
// has a spreadsheet equivalent (else the date text). Each column is as wide
// as its widest text. At least one field must be shown. Cells are written
// row by row (CellOrder::RowByRow), so a report of any length streams.
void writeSpreadsheetReport(platform::Workbook& book, const ReportRequest& request);

// The graph's categories: the checked ones when any is checked, else all
// (a workbook has columns enough for every category). Its payment modes the
// same way. Both in list order.
QStringList graphCategories(const QStringList& listed, const QStringList& checked);
QStringList graphModes(const QStringList& listed, const QStringList& checked);

// The totals of the graph: totals[c][m] for categories[c] and modes[m].
struct GraphTable {
    QStringList categories;
    QStringList modes;
    std::vector<std::vector<budget::Money>> totals;
};
// The totals under `criteria`'s dates, amounts and keywords (its lists of
// names are not used).
GraphTable graphTable(const budget::Database& db, const budget::ExpenseQuery& criteria, const QStringList& categories,
                      const QStringList& modes);

// The graph's sheet: the categories across row 1 from B1, the payment modes
// down column A from A2, each total as a number, every column as wide as its
// widest text; and a chart sheet "Graph1" of clustered columns, one series
// per payment mode, titled.
void writeGraph(platform::Workbook& book, const GraphTable& table);

} // namespace search

#pragma once

#include "budget/ExpenseSearch.h"
#include "platform/Session.h"

#include <QString>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace search {

// The fields of the reports, in the reports' own order (the description
// last, where the grid shows it fifth).
enum class ReportField { Category, PurchaseDate, Amount, Mode, Store, City, Description };

struct ReportFieldSpec {
    ReportField field;
    const char* heading;
    int baseWidth; // in the HTML report, pixels
    bool platform::ColumnFlags::*shown;
};
const std::array<ReportFieldSpec, 7>& reportFields();

// The fields that the "Fields displayed" flags show, in the reports' order.
std::vector<ReportFieldSpec> shownReportFields(const platform::ColumnFlags& flags);

// What the reports write: the results' expenses by rowid in the grid's order
// (rowids no longer stored are left out), their fields as the flags show
// them, dates in the date format and amounts with the decimal separator.
// With `query`, the search that listed the rowids in that order, the rows are
// read through that search's one statement as they are written; from the
// first row where it no longer gives the listed rowid (the budget changed
// under the list), the rest are read by rowid. Without it, all are.
struct ReportRequest {
    const budget::Database* db = nullptr;
    const std::vector<qint64>* rowids = nullptr;
    platform::ColumnFlags columns;
    QString dateFormat;
    QChar decimalSeparator = QChar('.');
    const budget::ExpenseQuery* query = nullptr;
};

// Hands `take` the request's expenses in its order, one at a time, as they
// are read.
void forEachReportedExpense(const ReportRequest& request,
                            const std::function<void(const budget::FoundExpense&)>& take);

// The HTML report's table: its width, the sum of the shown fields' base
// widths, and each shown field's column width, scaled so that the columns
// add up to about 1175 pixels (halves to even). Empty with no field shown.
struct HtmlTableWidths {
    int table = 0;
    std::vector<int> columns;
};
HtmlTableWidths htmlTableWidths(const std::vector<ReportFieldSpec>& fields);

// `&`, `<`, `>` and `"` as HTML entities.
QString escapeHtml(const QString& text);

// A report that cannot be written; what() says why.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the HTML expense report to `out`: UTF-8, lines ending in CR LF,
// every value from the budget escaped. At least one field must be shown.
void writeExpenseReport(QIODevice& out, const ReportRequest& request);

// Writes the HTML report as `path`, through a temporary file renamed over
// it; a failure leaves any old file whole and throws (ReportError when the
// file cannot be written).
void WriteExpenseReport(const QString& path, const ReportRequest& request);

} // namespace search

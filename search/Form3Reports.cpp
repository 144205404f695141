// The reports of the results window's "&Table" menu.

#include "search/Form3.h"

#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/Spreadsheet.h"
#include "platform/UserDialogs.h"
#include "search/ExpenseReport.h"
#include "search/Form1.h"
#include "search/Install.h"
#include "search/ResultsModel.h"
#include "search/SpreadsheetReports.h"

#include <QDir>

#include <functional>

namespace search {

namespace {

const QString Information = QStringLiteral("Information");
const QString GraphCreation = QStringLiteral("Graph creation");

QString reportPath(const char* name) { return QDir(platform::applicationDirectory()).filePath(QLatin1String(name)); }

// Writes `path` with `write` under the busy cursor, then opens it with the
// desktop's default program; a failure of either is told, naming the file.
void deliver(QWidget* owner, const QString& path, const std::function<void(const QString&)>& write)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QString failure;
    bool toldByNotice = false;
    {
        const platform::BusyCursor busy;
        try {
            write(path);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
            toldByNotice = platform::toldByDamageNotice(error);
        }
        // A report of many expenses leaves much memory freed behind it.
        platform::returnFreedMemory();
    }
    if (toldByNotice)
        return;
    if (!failure.isEmpty()) {
        platform::dialogs().information(owner, Information,
                                        QStringLiteral("%1 could not be written.\n%2").arg(shownPath, failure));
        return;
    }
    platform::openWrittenFile(owner, path);
}

void writeWorkbook(const QString& path, platform::CellOrder order, const std::function<void(platform::Workbook&)>& fill)
{
    std::unique_ptr<platform::Workbook> book = platform::spreadsheet().newWorkbook(path, order);
    fill(*book);
    book->save();
}

// False, after telling why, when the results have no field or no row to report.
bool reportable(QWidget* owner, const platform::Session& session, const ResultsModel& model)
{
    if (shownReportFields(session.columns).empty()) {
        platform::dialogs().message(owner, platform::MessageIcon::Error, platform::MessageButtons::Ok, Information,
                                    QStringLiteral("Select at least one column for the report."));
        return false;
    }
    if (model.rowCount() == 0) {
        platform::dialogs().information(owner, Information,
                                        QStringLiteral("The results hold no expense any more: there is nothing to "
                                                       "report."));
        return false;
    }
    return true;
}

// The rows shown are what their query finds now (erases leave both), in its order.
ReportRequest reportRequest(const platform::Session& session, const ResultsModel& model,
                            const budget::ExpenseQuery& query)
{
    return {&session.db, &model.rowids(), session.columns, session.dateFormat, session.decimalSeparator, &query};
}

} // namespace

void Form3::htmlReport()
{
    if (!reportable(this, session_, *model_))
        return;
    const ReportRequest request = reportRequest(session_, *model_, query_);
    deliver(this, reportPath("Report.htm"), [&request](const QString& path) { WriteExpenseReport(path, request); });
}

void Form3::spreadsheetReport()
{
    if (!reportable(this, session_, *model_))
        return;
    const ReportRequest request = reportRequest(session_, *model_, query_);
    deliver(this, reportPath("Report.xlsx"), [&request](const QString& path) {
        writeWorkbook(path, platform::CellOrder::RowByRow,
                      [&request](platform::Workbook& book) { writeSpreadsheetReport(book, request); });
    });
}

void Form3::graph()
{
    QStringList categories;
    QStringList modes;
    budget::ExpenseQuery criteria;
    try {
        auto* search = qobject_cast<Form1*>(workspace_.ensureWindow(SearchWindow));
        if (!search)
            throw std::runtime_error("The search window cannot be opened.");
        const budget::ExpenseQuery checked = search->criteria(true);
        criteria = search->criteria(false);
        categories = graphCategories(search->listedCategories(), checked.categories);
        modes = graphModes(search->listedModes(), checked.modes);
        if (search->listedCategories().isEmpty() || modes.isEmpty()) {
            platform::dialogs().message(this, platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                        GraphCreation,
                                        QStringLiteral("The creation of a graph is impossible because there is no "
                                                       "expense."));
            return;
        }
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, Information, QString::fromUtf8(error.what()));
        return;
    }
    deliver(this, reportPath("Graph.xlsx"), [&](const QString& path) {
        const GraphTable table = graphTable(session_.db, criteria, categories, modes);
        // The chart is drawn from the cells it was written from: the sheet
        // is kept whole (it holds one cell per category and mode).
        writeWorkbook(path, platform::CellOrder::Any, [&table](platform::Workbook& book) { writeGraph(book, table); });
    });
}

} // namespace search

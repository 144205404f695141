// Times the reports of the results window on the generated budgets: the HTML
// report and the spreadsheet report of every expense of the 10^5 budget (all
// dates found, in date order), and the graph's totals for every category (40)
// by the 8 payment modes of the 10^6 budget with all dates. Each
// beside the bare SQLite work under it: the same rows read by rowid, the
// same grouped sums in one pass; and, for the totals, one plain statement
// per cell.
#include "BenchBudgets.h"

#include "budget/ExpenseSearch.h"
#include "platform/Services.h"
#include "platform/Spreadsheet.h"
#include "search/ExpenseReport.h"
#include "search/SpreadsheetReports.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

QTemporaryDir& outputDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A figure of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}

sqlite3_stmt* prepareBare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
}

// Every expense, in the default order of the results (newest first).
std::vector<qint64> allRowids(const budget::Database& db)
{
    return budget::runExpenseSearch(db, budget::ExpenseQuery{}).rowids;
}

search::ReportRequest requestFor(const budget::Database& db, const std::vector<qint64>& rowids)
{
    return {&db, &rowids, platform::ColumnFlags{}, QStringLiteral("YYYY-MM-DD"), QChar('.')};
}

void HtmlReport(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::vector<qint64> rowids = allRowids(db);
    const QString path = outputDir().filePath(QStringLiteral("Report.htm"));
    for (auto _ : state)
        search::WriteExpenseReport(path, requestFor(db, rowids));
    state.counters["rows"] = double(rowids.size());
}

void SpreadsheetReport(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::vector<qint64> rowids = allRowids(db);
    const QString path = outputDir().filePath(QStringLiteral("Report.xlsx"));
    for (auto _ : state) {
        auto book = platform::spreadsheet().newWorkbook(path);
        search::writeSpreadsheetReport(*book, requestFor(db, rowids));
        book->save();
    }
    state.counters["rows"] = double(rowids.size());
}

// The rows of the reports read by rowid, each column touched, nothing written.
void ReportRowsBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::vector<qint64> rowids = allRowids(db);
    sqlite3_stmt* read = prepareBare(db.handle(), "SELECT \"Catégorie\", DateAchat, Montant, ModePaiement, "
                                                  "Description, Commerce, Ville FROM \"Dépenses\" WHERE rowid = ?1");
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const qint64 rowid : rowids) {
            sqlite3_bind_int64(read, 1, rowid);
            if (sqlite3_step(read) == SQLITE_ROW)
                for (int c = 0; c < 7; ++c) {
                    sqlite3_column_text(read, c);
                    bytes += std::size_t(sqlite3_column_bytes(read, c));
                }
            sqlite3_reset(read);
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(read);
}

struct GraphNames {
    QStringList categories;
    QStringList modes;
};

GraphNames graphNames(const budget::Database& db)
{
    // The search window's lists with every date, in the order it shows them.
    budget::NamesFound found = budget::namesFound(db, budget::ExpenseQuery{});
    found.categories.sort(Qt::CaseInsensitive);
    found.modes.sort(Qt::CaseInsensitive);
    return {search::graphCategories(found.categories, {}), search::graphModes(found.modes, {})};
}

void GraphTotals(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const GraphNames names = graphNames(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(budget::totalsByCategoryAndMode(db, budget::ExpenseQuery{}, names.categories,
                                                                 names.modes));
    state.counters["cells"] = double(names.categories.size() * names.modes.size());
}

// The plain grouped sums of every category and mode in one pass over the
// table (no lists of names to meet).
void GraphTotalsBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* sums = prepareBare(db.handle(), "SELECT \"Catégorie\", ModePaiement, sum(Montant) "
                                                  "FROM \"Dépenses\" GROUP BY \"Catégorie\" COLLATE BINARY, ModePaiement COLLATE BINARY");
    for (auto _ : state) {
        sqlite3_int64 total = 0;
        while (sqlite3_step(sums) == SQLITE_ROW)
            total += sqlite3_column_int64(sums, 2);
        sqlite3_reset(sums);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(sums);
}

// One plain statement per cell, as the graph would without grouping.
void GraphTotalsPerCellBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const GraphNames names = graphNames(db);
    sqlite3_stmt* sum = prepareBare(db.handle(), "SELECT sum(Montant) FROM \"Dépenses\" "
                                                 "WHERE \"Catégorie\" = ?1 AND ModePaiement = ?2");
    for (auto _ : state) {
        sqlite3_int64 total = 0;
        for (const QString& category : names.categories)
            for (const QString& mode : names.modes) {
                const QByteArray c = category.toUtf8();
                const QByteArray m = mode.toUtf8();
                sqlite3_bind_text(sum, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(sum, 2, m.constData(), int(m.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(sum) == SQLITE_ROW)
                    total += sqlite3_column_int64(sum, 0);
                sqlite3_reset(sum);
            }
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(sum);
}

// Resident memory before, at its highest during, and after both reports of
// every expense, written as the results window writes them (the freed memory
// handed back after each).
void ReportsMemory(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::vector<qint64> rowids = allRowids(db);
    const double before = statusMegabytes("VmRSS:");
    for (auto _ : state) {
        search::WriteExpenseReport(outputDir().filePath(QStringLiteral("Report.htm")), requestFor(db, rowids));
        platform::returnFreedMemory();
        {
            auto book = platform::spreadsheet().newWorkbook(outputDir().filePath(QStringLiteral("Report.xlsx")));
            search::writeSpreadsheetReport(*book, requestFor(db, rowids));
            book->save();
        }
        platform::returnFreedMemory();
    }
    state.counters["before_MB"] = before;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
    state.counters["after_MB"] = statusMegabytes("VmRSS:");
}

BENCHMARK(HtmlReport)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SpreadsheetReport)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportRowsBare)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphTotals)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphTotalsBare)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphTotalsPerCellBare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReportsMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

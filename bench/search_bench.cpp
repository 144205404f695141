// Times the search on the generated budget of 10^6 expenses (and 10^4, 10^5),
// each operation beside the bare SQLite statements that do the same work:
// the lists of names under the criteria, the search with its statistics,
// a search that finds everything until its results are shown, heading
// clicks over all of them (amounts; categories and descriptions in reading
// order), and renaming a category that holds a tenth of the expenses (on a
// scratch copy, removed at the end).
#include "BenchBudgets.h"

#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/ExpenseSearch.h"
#include "platform/Session.h"
#include "platform/Workspace.h"
#include "search/Form3.h"
#include "search/SearchLogic.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// The main window as far as the results window asks anything of it: it
// shows the window it is given.
class ShowingWorkspace final : public platform::Workspace {
public:
    QWidget* results = nullptr;
    QWidget* findWindow(platform::WindowId) const override { return nullptr; }
    void showWindow(platform::WindowId) override
    {
        if (results) {
            results->show();
            QApplication::processEvents(); // the first rows are painted
        }
    }
    void hideWindow(platform::WindowId) override {}
    void closeWindow(platform::WindowId) override {}
    QWidget* ensureWindow(platform::WindowId) override { return nullptr; }
    platform::WindowId windowOffering(platform::Offer) const override { return {}; }
    void setMenuEnabled(const QString&, bool) override {}
    void setMenuVisible(const QString&, bool) override {}
    void popUpMenu(const QString&, QPoint) override {}
    void refreshStatusTotals() override {}
    void showStatusLine(const QString&) override {}
    void showStatistics(const platform::StatisticsTexts&) override {}
    void refreshSearchLists() override {}
    void clearToolbarHighlight() override {}
    void saveOptions() override {}
    QWidget* mainWidget() override { return nullptr; }
};

sqlite3_stmt* prepareBare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
}

// Steps a bare statement to its end, reading its first column.
void runBare(sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    sqlite3_reset(statement);
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The search window's defaults on 13 December 2026: this month to today.
budget::ExpenseQuery defaultCriteria()
{
    budget::ExpenseQuery query;
    query.from = QDate(2026, 12, 1);
    query.to = QDate(2026, 12, 13);
    return query;
}

enum Criteria { Default, AllDates, Keyword };

budget::ExpenseQuery criteria(int which)
{
    budget::ExpenseQuery query = which == Default ? defaultCriteria() : budget::ExpenseQuery{};
    if (which == Keyword)
        query.descriptionKeyword = QStringLiteral("pizza");
    return query;
}

// The bares' FROM clauses. A keyword is found fastest by one pass over the
// expenses (NOT INDEXED): through an index, the engine fetches every row it
// walks, which takes seconds at 10^6.
const char* const BareFrom[] = {
    " FROM \"Dépenses\" WHERE DateAchat >= '2026-12-01' AND DateAchat <= '2026-12-13'",
    " FROM \"Dépenses\"",
    " FROM \"Dépenses\" NOT INDEXED WHERE Description LIKE '%pizza%'",
};

// ------------------------------------------------------------ the search lists

void SearchLists(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const budget::ExpenseQuery query = criteria(int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(budget::namesFound(db, query));
    }
}

void SearchListsBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::string from = BareFrom[state.range(1)];
    if (state.range(1) == Keyword) {
        // One pass gives both lists.
        sqlite3_stmt* pairs =
            prepareBare(db.handle(), ("SELECT DISTINCT \"Catégorie\", ModePaiement" + from).c_str());
        for (auto _ : state)
            runBare(pairs);
        sqlite3_finalize(pairs);
        return;
    }
    sqlite3_stmt* categories = prepareBare(db.handle(), ("SELECT DISTINCT \"Catégorie\"" + from).c_str());
    sqlite3_stmt* modes = prepareBare(db.handle(), ("SELECT DISTINCT ModePaiement" + from).c_str());
    for (auto _ : state) {
        runBare(categories);
        runBare(modes);
    }
    sqlite3_finalize(categories);
    sqlite3_finalize(modes);
}

// ------------------------------------------------------------ the search with its statistics

void SearchWithStatistics(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const budget::ExpenseQuery query = criteria(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(budget::runExpenseSearch(db, query));
}

// Times a bare search statement: its rowids kept, its amounts summed.
void timeBareSearch(benchmark::State& state, const budget::Database& db, const std::string& sql)
{
    sqlite3_stmt* search = prepareBare(db.handle(), sql.c_str());
    for (auto _ : state) {
        std::vector<qint64> rowids;
        qint64 total = 0;
        while (sqlite3_step(search) == SQLITE_ROW) {
            rowids.push_back(sqlite3_column_int64(search, 0));
            total += sqlite3_column_int64(search, 1);
        }
        sqlite3_reset(search);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(search);
}

void SearchWithStatisticsBare(benchmark::State& state)
{
    const budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    timeBareSearch(state, db,
                   std::string("SELECT rowid, Montant") + BareFrom[state.range(1)] +
                       " ORDER BY DateAchat DESC, rowid DESC");
}

// The fastest plain form over every date: the date index read in its own
// order (equal dates by amount, not in the results order).
void SearchInDateIndexOrderBare(benchmark::State& state)
{
    const budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    timeBareSearch(state, db, "SELECT rowid, Montant FROM \"Dépenses\" ORDER BY DateAchat DESC");
}

// ------------------------------------------------------------ everything found, until shown

// Lists every expense in the results window, with its statistics line.
void listEveryExpense(search::Form3& results)
{
    results.openResults(budget::ExpenseQuery{}, [](const budget::SearchStatistics& statistics) {
        return platform::statisticsTexts(statistics, '.');
    });
}

void ShowEveryExpense(benchmark::State& state)
{
    platform::Session session;
    session.db = openBenchBudget(benchBudget(int(state.range(0))));
    ShowingWorkspace workspace;
    double resident = 0;
    for (auto _ : state) {
        search::Form3 results(workspace, session);
        results.resize(1200, 800);
        workspace.results = &results;
        listEveryExpense(results);
        resident = std::max(resident, residentMegabytes());
        workspace.results = nullptr;
    }
    state.counters["resident_MB"] = resident;
}

// A heading click: the rows of every expense sorted by the results column
// `column`, until shown.
void sortEveryExpense(benchmark::State& state, int column)
{
    platform::Session session;
    session.db = openBenchBudget(benchBudget(int(state.range(0))));
    ShowingWorkspace workspace;
    search::Form3 results(workspace, session);
    results.resize(1200, 800);
    workspace.results = &results;
    listEveryExpense(results);
    for (auto _ : state) {
        results.sortByColumn(column);
        QApplication::processEvents();
    }
    state.counters["resident_MB"] = residentMegabytes();
}

void SortEveryExpenseByAmount(benchmark::State& state) { sortEveryExpense(state, 2); }

void SortEveryExpenseByAmountBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* sorted = prepareBare(db.handle(), "SELECT rowid, Montant FROM \"Dépenses\" ORDER BY Montant, rowid");
    for (auto _ : state)
        runBare(sorted);
    sqlite3_finalize(sorted);
}

// The fastest plain form of the amount sort: one scan of (rowid, amount),
// sorted in memory.
void SortEveryExpenseByAmountScanBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* scan = prepareBare(db.handle(), "SELECT rowid, Montant FROM \"Dépenses\"");
    for (auto _ : state) {
        std::vector<std::pair<qint64, qint64>> rows;
        while (sqlite3_step(scan) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(scan, 1), sqlite3_column_int64(scan, 0));
        sqlite3_reset(scan);
        std::sort(rows.begin(), rows.end());
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(scan);
}

// A heading click on a text column: the rows in reading order (letter case
// and accents aside first), range(1) the results column.
void SortEveryExpenseByText(benchmark::State& state) { sortEveryExpense(state, int(state.range(1))); }

// The same rows sorted by the bare field: with range(2) 0 as the engine
// compares it (its bytes, or the budget's name collation, whose index then
// gives the order), with 1 letter case aside (the engine's NOCASE).
void SortEveryExpenseByTextBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const char* const fields[] = {"\"Catégorie\"", nullptr, nullptr, nullptr, "Description"};
    const std::string sql = std::string("SELECT rowid, Montant FROM \"Dépenses\" ORDER BY ") + fields[state.range(1)]
        + (state.range(2) ? " COLLATE NOCASE" : "") + ", rowid";
    sqlite3_stmt* sorted = prepareBare(db.handle(), sql.c_str());
    for (auto _ : state)
        runBare(sorted);
    sqlite3_finalize(sorted);
}

// The fastest plain form of a text sort: one scan of (rowid, text), sorted
// in memory by the text's bytes.
void SortEveryExpenseByTextScanBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const char* const fields[] = {"\"Catégorie\"", nullptr, nullptr, nullptr, "Description"};
    const std::string sql = std::string("SELECT rowid, ") + fields[state.range(1)] + " FROM \"Dépenses\"";
    sqlite3_stmt* scan = prepareBare(db.handle(), sql.c_str());
    for (auto _ : state) {
        std::vector<std::pair<std::string, qint64>> rows;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(scan, 1));
            rows.emplace_back(text ? std::string(text, std::size_t(sqlite3_column_bytes(scan, 1))) : std::string(),
                              sqlite3_column_int64(scan, 0));
        }
        sqlite3_reset(scan);
        std::sort(rows.begin(), rows.end());
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(scan);
}

// ------------------------------------------------------------ rename

std::map<int, QString>& scratchCopies()
{
    static std::map<int, QString> copies;
    return copies;
}

// A copy of the generated budget in which four of the forty categories are
// one, "Groceries", holding a tenth of the expenses.
QString scratchBudget(int expenses)
{
    QString& path = scratchCopies()[expenses];
    if (path.isEmpty()) {
        const QString original = benchBudget(expenses);
        const QString name = QStringLiteral("search-scratch-%1.bgd").arg(expenses);
        // A consistent copy even while another program writes the original.
        path = budget::writeBudgetCopy(budget::openBudget(original), QFileInfo(original).absolutePath(), name);
        budget::Database db = budget::openBudget(path);
        budget::Statement names =
            db.prepare(QStringLiteral("SELECT \"Type dépenses\" FROM \"Type de dépenses\" ORDER BY 1 LIMIT 4"));
        QStringList four;
        while (names.next())
            four << names.text(0);
        for (const QString& name : four)
            budget::renameCategory(db, name, QStringLiteral("Groceries"));
    }
    return path;
}

void RenameCategory(benchmark::State& state)
{
    budget::Database db = budget::openBudget(scratchBudget(int(state.range(0))));
    bool back = false;
    for (auto _ : state) {
        budget::renameCategory(db, back ? QStringLiteral("Food at home") : QStringLiteral("Groceries"),
                               back ? QStringLiteral("Groceries") : QStringLiteral("Food at home"));
        back = !back;
    }
    if (back)
        budget::renameCategory(db, QStringLiteral("Food at home"), QStringLiteral("Groceries"));
}

// The same statements with the same 64 MB page cache: the fastest plain form.
void RenameCategoryBare(benchmark::State& state)
{
    budget::Database db = budget::openBudget(scratchBudget(int(state.range(0))));
    sqlite3* handle = db.handle();
    sqlite3_exec(handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    const char* statements[] = {
        "UPDATE \"Dépenses\" SET \"Catégorie\" = ?1 WHERE \"Catégorie\" = ?2",
        "UPDATE Suivi SET \"Type dépenses\" = ?1 WHERE \"Type dépenses\" = ?2",
        "SELECT 1 FROM \"Type de dépenses\" WHERE \"Type dépenses\" = ?1",
        "UPDATE \"Type de dépenses\" SET \"Type dépenses\" = ?1 WHERE \"Type dépenses\" = ?2",
    };
    std::vector<sqlite3_stmt*> prepared;
    for (const char* sql : statements)
        prepared.push_back(prepareBare(handle, sql));
    bool back = false;
    const auto run = [&](const char* from, const char* to) {
        sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* statement : prepared) {
            sqlite3_bind_text(statement, 1, to, -1, SQLITE_STATIC);
            if (sqlite3_bind_parameter_count(statement) > 1)
                sqlite3_bind_text(statement, 2, from, -1, SQLITE_STATIC);
            runBare(statement);
        }
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    };
    for (auto _ : state) {
        run(back ? "Food at home" : "Groceries", back ? "Groceries" : "Food at home");
        back = !back;
    }
    if (back)
        run("Food at home", "Groceries");
    for (sqlite3_stmt* statement : prepared)
        sqlite3_finalize(statement);
}

#define SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
#define SIZES_AND_CRITERIA \
    ->ArgsProduct({{10000, 100000, 1000000}, {Default, AllDates, Keyword}})->Unit(benchmark::kMillisecond)

BENCHMARK(SearchLists) SIZES_AND_CRITERIA;
BENCHMARK(SearchListsBare) SIZES_AND_CRITERIA;
BENCHMARK(SearchWithStatistics) SIZES_AND_CRITERIA;
BENCHMARK(SearchWithStatisticsBare) SIZES_AND_CRITERIA;
BENCHMARK(ShowEveryExpense) SIZES;
BENCHMARK(SearchWithStatisticsBare)->Args({1000000, AllDates})->Unit(benchmark::kMillisecond);
BENCHMARK(SearchInDateIndexOrderBare)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortEveryExpenseByAmount) SIZES;
BENCHMARK(SortEveryExpenseByAmountBare) SIZES;
BENCHMARK(SortEveryExpenseByAmountScanBare) SIZES;
#define SIZES_AND_TEXT_COLUMNS \
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 4}})->Unit(benchmark::kMillisecond)
BENCHMARK(SortEveryExpenseByText) SIZES_AND_TEXT_COLUMNS;
BENCHMARK(SortEveryExpenseByTextBare)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(SortEveryExpenseByTextScanBare) SIZES_AND_TEXT_COLUMNS;
BENCHMARK(RenameCategory) SIZES->Iterations(4);
BENCHMARK(RenameCategoryBare) SIZES->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [expenses, path] : scratchCopies())
        QFile::remove(path);
    return 0;
}

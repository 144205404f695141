// Times the planning windows' work on the generated budgets of 10^4, 10^5 and
// 10^6 expenses, each operation beside the bare SQLite statements that do the
// same work (the program's wrappers, sorting and logic left out). The
// operations that write work on a scratch copy of each budget, made once
// per run beside the generated budgets and removed at the end.
#include "BenchBudgets.h"

#include "budget/BudgetFile.h"
#include "budget/Planning.h"
#include "planning/PlanningLogic.h"
#include "planning/PlanningModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Function-local static map from expense count to scratch path; main reads it at exit to delete
// every copy made.
std::map<int, QString>& scratchCopies()
{
    static std::map<int, QString> copies;
    return copies;
}

// A copy of the generated budget that the writing benchmarks may change.
QString scratchBudget(int expenses)
{
    // operator[] inserts an empty path the first time a count is asked for, which marks a copy
    // still to be made.
    QString& path = scratchCopies()[expenses];
    if (path.isEmpty()) {
        const QString original = benchBudget(expenses);
        path = QFileInfo(original).dir().filePath(QStringLiteral("planning-scratch-%1.bgd").arg(expenses));
        // Removes a copy left by an earlier run, so each run starts from the generated budget.
        QFile::remove(path);
        if (!QFile::copy(original, path))
            throw std::runtime_error("The scratch budget could not be written.");
    }
    return path;
}

// Steps a bare statement to its end.
void runBare(sqlite3_stmt* statement)
{
    // Rows are stepped through and discarded; only running the statement is timed.
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
}

sqlite3_stmt* prepareBare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
}

// Throws with SQLite's message on failure, so a failed BEGIN or COMMIT stops the benchmark.
void execBare(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The month the December 2026 plan is written for.
constexpr budget::MonthYear Current{12, 2026};
// The month whose expenses PlanFromExpenses reads.
constexpr budget::MonthYear Chosen{11, 2026};

// ------------------------------------------------------------ the planning window's data

void PlanningWindowData(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    // A model built once; each iteration replaces its rows with the planning rows just read.
    planning::PlanningModel model(QChar('.'));
    for (auto _ : state) {
        model.setRows(budget::planningRows(db));
        benchmark::DoNotOptimize(budget::planningTotals(db));
    }
}

void PlanningWindowDataBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* rows = prepareBare(db.handle(), "SELECT \"Type dépenses\", MontAveMois, MontMaxMois, MessAveMois, "
                                                  "MessMaxMois FROM \"Type de dépenses\"");
    sqlite3_stmt* totals = prepareBare(db.handle(), "SELECT sum(MontAveMois), sum(MontMaxMois) FROM \"Type de dépenses\"");
    for (auto _ : state) {
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int column = 0; column < 5; ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, column));
        sqlite3_reset(rows);
        // The totals statement gives one row, so a single step reads it.
        sqlite3_step(totals);
        benchmark::DoNotOptimize(sqlite3_column_int64(totals, 0));
        sqlite3_reset(totals);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(totals);
}

// ------------------------------------------------------------ SnapshotPlanning

void SnapshotPlanning(benchmark::State& state)
{
    // Writes go to the scratch copy, so the generated budget stays unchanged for the other
    // benchmarks.
    budget::Database db = budget::openBudget(scratchBudget(int(state.range(0))));
    for (auto _ : state)
        planning::SnapshotPlanning(db, QStringLiteral("DECEMBER"), 2026);
}

void SnapshotPlanningBare(benchmark::State& state)
{
    budget::Database db = budget::openBudget(scratchBudget(int(state.range(0))));
    sqlite3* handle = db.handle();
    // Deleting December 2026's rows before inserting them again makes each iteration replace the
    // snapshot, so the table does not grow from run to run.
    sqlite3_stmt* remove = prepareBare(handle, "DELETE FROM Suivi WHERE \"Année\" = 2026 AND Mois = 'DECEMBER'");
    sqlite3_stmt* insert = prepareBare(handle, "INSERT INTO Suivi SELECT \"Type dépenses\", 2026, 'DECEMBER', "
                                               "MontAveMois, MontMaxMois FROM \"Type de dépenses\"");
    for (auto _ : state) {
        // BEGIN IMMEDIATE takes the write lock from the start, and the delete and insert commit
        // together.
        execBare(handle, "BEGIN IMMEDIATE");
        runBare(remove);
        runBare(insert);
        execBare(handle, "COMMIT");
    }
    sqlite3_finalize(remove);
    sqlite3_finalize(insert);
}

// ------------------------------------------------------------ PlanFromExpenses

void PlanFromExpenses(benchmark::State& state)
{
    // A default SpendingPlan plans December 2026 from November 2026's expenses, on the scratch
    // copy.
    budget::Database db = budget::openBudget(scratchBudget(int(state.range(0))));
    for (auto _ : state)
        planning::PlanFromExpenses(db, planning::SpendingPlan{}, Chosen, Current);
}

// The same sums, products and writes with the engine's statements alone.
void PlanFromExpensesBare(benchmark::State& state)
{
    budget::Database db = budget::openBudget(scratchBudget(int(state.range(0))));
    sqlite3* handle = db.handle();
    // The correlated subquery sums each category's November 2026 expenses; a category with none
    // gets NULL, since sum over no rows is NULL.
    sqlite3_stmt* spending = prepareBare(
        handle, "SELECT t.\"Type dépenses\", (SELECT sum(d.Montant) FROM \"Dépenses\" AS d WHERE d.\"Catégorie\" = "
                "t.\"Type dépenses\" AND d.DateAchat >= '2026-11-01' AND d.DateAchat < '2026-12-01') "
                "FROM \"Type de dépenses\" AS t");
    sqlite3_stmt* update = prepareBare(
        handle, "UPDATE \"Type de dépenses\" SET MontAveMois = ?1, MontMaxMois = ?2 WHERE \"Type dépenses\" = ?3");
    sqlite3_stmt* remove = prepareBare(handle, "DELETE FROM Suivi WHERE \"Année\" = 2026 AND Mois = 'DECEMBER'");
    sqlite3_stmt* insert = prepareBare(handle, "INSERT INTO Suivi SELECT \"Type dépenses\", 2026, 'DECEMBER', "
                                               "MontAveMois, MontMaxMois FROM \"Type de dépenses\"");
    // spent is false when the sum was NULL, which sets both amounts to zero.
    struct Row {
        std::string name;
        std::int64_t total;
        bool spent;
    };
    std::vector<Row> rows;
    // Multiplies the sum by a percentage, divides by 10000 rounding half to even, then scales by
    // 100. For 12345 and 70 the product is 864150, q 86 and r 4150, so 8600; for a product of
    // 15000, q is 1 and r 5000, exactly half with odd q, so q becomes 2 and the result 200.
    const auto cents = [](std::int64_t units, int factor) { // half to even
        const std::int64_t product = units * factor;
        std::int64_t q = product / 10000;
        std::int64_t r = product % 10000;
        // C++ division truncates towards zero, so a negative product leaves a negative remainder;
        // this brings it into 0 to 9999 and lowers q to match.
        if (r < 0) {
            r += 10000;
            --q;
        }
        if (2 * r > 10000 || (2 * r == 10000 && q % 2 != 0))
            ++q;
        return q * 100;
    };
    for (auto _ : state) {
        execBare(handle, "BEGIN IMMEDIATE");
        rows.clear();
        while (sqlite3_step(spending) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(spending, 0)),
                            sqlite3_column_int64(spending, 1), sqlite3_column_type(spending, 1) != SQLITE_NULL});
        sqlite3_reset(spending);
        for (const Row& row : rows) {
            // 70 and 100 are the percentages for the first and second amount.
            const std::int64_t warning = row.spent ? cents(row.total, 70) : 0;
            const std::int64_t exceeded = row.spent ? cents(row.total, 100) : 0;
            // When the two rounded amounts are equal, the first is stored as zero; a category with
            // nothing spent has both at zero.
            sqlite3_bind_int64(update, 1, warning == exceeded ? 0 : warning);
            sqlite3_bind_int64(update, 2, exceeded);
            // SQLITE_STATIC has SQLite use the string in rows without copying it; the row outlives
            // the statement's run just after.
            sqlite3_bind_text(update, 3, row.name.c_str(), int(row.name.size()), SQLITE_STATIC);
            runBare(update);
        }
        // Once the category amounts are updated, December 2026's snapshot is replaced with them in
        // the same transaction.
        runBare(remove);
        runBare(insert);
        execBare(handle, "COMMIT");
    }
    sqlite3_finalize(spending);
    sqlite3_finalize(update);
    sqlite3_finalize(remove);
    sqlite3_finalize(insert);
}

// ------------------------------------------------------------ the automatic planning window's month lists

void AutomaticMonthLists(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(budget::snapshotMonths(db));
        // The two lists are read one after the other in each iteration.
        benchmark::DoNotOptimize(budget::expenseMonths(db));
    }
}

// The plain statements: every expense's month, once each.
void AutomaticMonthListsBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* snapshots = prepareBare(db.handle(), "SELECT DISTINCT Mois, \"Année\" FROM Suivi");
    // Keeps the year-month prefix of each date, so DISTINCT gives each month once.
    sqlite3_stmt* months = prepareBare(db.handle(), "SELECT DISTINCT substr(DateAchat, 1, 7) FROM \"Dépenses\"");
    for (auto _ : state) {
        runBare(snapshots);
        runBare(months);
    }
    sqlite3_finalize(snapshots);
    sqlite3_finalize(months);
}

// Registers a benchmark for the three budget sizes in milliseconds.
#define PLANNING_BENCHMARK(name) \
    BENCHMARK(name)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)

PLANNING_BENCHMARK(PlanningWindowData);
PLANNING_BENCHMARK(PlanningWindowDataBare);
PLANNING_BENCHMARK(SnapshotPlanning);
PLANNING_BENCHMARK(SnapshotPlanningBare);
PLANNING_BENCHMARK(PlanFromExpenses);
PLANNING_BENCHMARK(PlanFromExpensesBare);
PLANNING_BENCHMARK(AutomaticMonthLists);
PLANNING_BENCHMARK(AutomaticMonthListsBare);

} // namespace

int main(int argc, char** argv)
{
    // The planning logic shows the busy cursor: a GUI application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication, not a QCoreApplication, since the planning logic's busy cursor needs the
    // GUI.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deletes the scratch copies made during the run.
    for (const auto& [expenses, path] : scratchCopies())
        QFile::remove(path);
    return 0;
}

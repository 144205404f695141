// What the undo journal costs: the recording of a single expense save and
// of a command of 100 000 rows (a rename, an import), and the undo of the
// large ones, each against the same command with no journal.
#include "BenchBudgets.h"

#include "budget/Categories.h"
#include "budget/ExpenseSearch.h"
#include "budget/Expenses.h"
#include "budget/Import.h"
#include "budget/UndoJournal.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// Row count of the large commands: the one-category budget holds this many expenses, so a rename
// or an import of it touches this many rows.
constexpr int LargeStep = 100000;

// Scratch and kept budgets go to the directory named by BUDGORA_BENCH_DATA, or to the current
// directory when that variable is unset.
QString dataDir() { return qEnvironmentVariable("BUDGORA_BENCH_DATA", QDir::currentPath()); }

// A budget of LargeStep expenses, every one in the category "Bulk".
QString oneCategoryBudget()
{
    const QString path = QDir(dataDir()).filePath(QStringLiteral("undo-bulk-%1.bgd").arg(LargeStep));
    // The budget is built only when missing and then kept for later runs. Bulk is added before
    // every expense is moved into it, so a rename of Bulk changes all LargeStep rows.
    if (!QFileInfo::exists(path)) {
        budget::Database db = budget::createBudget(path);
        generator::writeLargeBudget(db, LargeStep, QDate(2026, 12, 31));
        budget::addCategory(db, QStringLiteral("Bulk"));
        db.exec(QStringLiteral("UPDATE \"Dépenses\" SET \"Catégorie\" = 'Bulk'"));
    }
    return path;
}

// A fresh copy of `original`, opened; with its journal or without.
budget::Database openCopy(const QString& original, const QString& name, bool recorded)
{
    const QString copy = QDir(dataDir()).filePath(name);
    // QFile::copy does not overwrite an existing file, so the previous copy is removed first and
    // each call starts from the original's content.
    QFile::remove(copy);
    QFile::copy(original, copy);
    budget::Database db = openBenchBudget(copy);
    // Without an undo recorder the same commands run with no journal, which gives the baseline of
    // each pair.
    if (!recorded)
        db.setUndoRecorder(nullptr);
    return db;
}

budget::Database emptyBudget(const QString& name, bool recorded)
{
    const QString path = QDir(dataDir()).filePath(name);
    QFile::remove(path);
    budget::Database db = budget::createBudget(path);
    if (!recorded)
        db.setUndoRecorder(nullptr);
    return db;
}

// Arg 1 records each save in the journal and Arg 0 does not. The saves pile up in the one copy
// across iterations.
void SaveExpense(benchmark::State& state)
{
    budget::Database db = openCopy(benchBudget(10000), QStringLiteral("undo-save.bgd"), state.range(0) == 1);
    const budget::Expense expense{QStringLiteral("Food"), QDate(2026, 3, 9), budget::Money::fromCents(1250),
                                  QStringLiteral("Cash"), std::nullopt, QStringLiteral("Market"), std::nullopt};
    for (auto _ : state) {
        // The step is built before the savepoint and so is destroyed after it, which means it
        // encloses both the insert and the savepoint's release.
        const budget::UndoStep step(db, QStringLiteral("save of 12.50 in Food"));
        budget::Savepoint savepoint(db);
        budget::insertExpense(db, expense);
        savepoint.release();
    }
}
BENCHMARK(SaveExpense)->ArgName("recorded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RenameLargeCategory(benchmark::State& state)
{
    const QString original = oneCategoryBudget();
    for (auto _ : state) {
        // A new copy is made untimed in each iteration, so every rename starts with all rows in
        // Bulk. Closing is also kept out of the time.
        state.PauseTiming();
        budget::Database db = openCopy(original, QStringLiteral("undo-rename.bgd"), state.range(0) == 1);
        state.ResumeTiming();
        budget::renameCategory(db, QStringLiteral("Bulk"), QStringLiteral("Groceries"), std::nullopt);
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(RenameLargeCategory)->ArgName("recorded")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void UndoLargeRename(benchmark::State& state)
{
    const QString original = oneCategoryBudget();
    for (auto _ : state) {
        state.PauseTiming();
        // Always recorded: the rename runs untimed to leave a step in the journal, and only its
        // undo is timed.
        budget::Database db = openCopy(original, QStringLiteral("undo-rename.bgd"), true);
        budget::renameCategory(db, QStringLiteral("Bulk"), QStringLiteral("Groceries"), std::nullopt);
        state.ResumeTiming();
        budget::undoLastStep(db);
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(UndoLargeRename)->Iterations(3)->Unit(benchmark::kMillisecond);

void ImportLarge(benchmark::State& state)
{
    const QString source = oneCategoryBudget();
    for (auto _ : state) {
        state.PauseTiming();
        // Each import goes into a new empty budget, with or without its journal, so none of the
        // source's expenses is present beforehand.
        budget::Database db = emptyBudget(QStringLiteral("undo-import.bgd"), state.range(0) == 1);
        state.ResumeTiming();
        budget::importExpenses(db, source);
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(ImportLarge)->ArgName("recorded")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void UndoLargeImport(benchmark::State& state)
{
    const QString source = oneCategoryBudget();
    for (auto _ : state) {
        state.PauseTiming();
        // As in UndoLargeRename, the recorded import runs untimed and only undoLastStep is timed.
        budget::Database db = emptyBudget(QStringLiteral("undo-import.bgd"), true);
        budget::importExpenses(db, source);
        state.ResumeTiming();
        budget::undoLastStep(db);
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(UndoLargeImport)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Times the program's own operations on generated budgets of 10^4, 10^5 and
// 10^6 expenses. The budgets are made once in $BUDGORA_BENCH_DATA (default:
// the current directory) and reused by later runs.
#include "BenchBudgets.h"

#include "budget/BudgetFile.h"
#include "budget/IntegrityCheck.h"
#include "budget/Planning.h"
#include "budget/Totals.h"
#include "budget/VerifiedBudgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

// The opening of a budget this program verified and closed: the checks of
// opening without the full integrity check.
void OpenBudget(benchmark::State& state)
{
    const QString path = benchBudget(int(state.range(0)));
    const budget::VerifiedBudgets record = benchRecord(path);
    {
        budget::Database db = budget::openBudget(path);
        budget::EnsureMonthFollowUp(db, QStringLiteral("DECEMBER"), 2026);
    }
    record.remember(path);
    for (auto _ : state) {
        budget::OpeningNotes notes;
        budget::Database db = budget::openBudget(path, record, &notes);
        budget::EnsureMonthFollowUp(db, QStringLiteral("DECEMBER"), 2026);
        benchmark::DoNotOptimize(db.handle());
        if (notes.checkedInFull)
            state.SkipWithError("the record did not hold");
    }
}

// The opening of a budget this program did not leave as it is (another
// tool, a copy put back): the full integrity check included.
void OpenUnverifiedBudget(benchmark::State& state)
{
    const QString path = benchBudget(int(state.range(0)));
    for (auto _ : state) {
        budget::Database db = budget::openBudget(path, budget::VerifiedBudgets(), nullptr);
        budget::EnsureMonthFollowUp(db, QStringLiteral("DECEMBER"), 2026);
        benchmark::DoNotOptimize(db.handle());
    }
}

// PRAGMA integrity_check alone, against quick_check (the check that runs
// behind the window once a budget is open).
void FullIntegrityCheck(benchmark::State& state)
{
    const QString path = benchBudget(int(state.range(0)));
    for (auto _ : state)
        if (!budget::fullIntegrityCheck(path).isEmpty())
            state.SkipWithError("the budget is damaged");
}

void QuickCheck(benchmark::State& state)
{
    const QString path = benchBudget(int(state.range(0)));
    for (auto _ : state) {
        budget::IntegrityCheck check(path);
        if (check.run().verdict != budget::IntegrityVerdict::Sound)
            state.SkipWithError("the budget is damaged");
    }
}

void StatusTotals(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(budget::computeStatusTotals(db, QDate(2026, 12, 12)));
}

void CategoryMonthSpending(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            budget::categorySpending(db, QStringLiteral("Groceries"), QDate(2026, 12, 1), QDate(2026, 12, 12)));
}

BENCHMARK(OpenBudget)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenUnverifiedBudget)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FullIntegrityCheck)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickCheck)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StatusTotals)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(CategoryMonthSpending)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Times the program's own operations on generated budgets of 10^4, 10^5 and
// 10^6 expenses. The budgets are made once in $BUDGORA_BENCH_DATA (default:
// the current directory) and reused by later runs.
#include "BenchBudgets.h"

#include "budget/BudgetFile.h"
#include "budget/Planning.h"
#include "budget/Totals.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void OpenBudget(benchmark::State& state)
{
    const QString path = benchBudget(int(state.range(0)));
    for (auto _ : state) {
        budget::Database db = budget::openBudget(path);
        budget::EnsureMonthFollowUp(db, QStringLiteral("DECEMBER"), 2026);
        benchmark::DoNotOptimize(db.handle());
    }
}

void StatusTotals(benchmark::State& state)
{
    budget::Database db = budget::openBudget(benchBudget(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(budget::computeStatusTotals(db, QDate(2026, 12, 12)));
}

void CategoryMonthSpending(benchmark::State& state)
{
    budget::Database db = budget::openBudget(benchBudget(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            budget::categorySpending(db, QStringLiteral("Groceries"), QDate(2026, 12, 1), QDate(2026, 12, 12)));
}

BENCHMARK(OpenBudget)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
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

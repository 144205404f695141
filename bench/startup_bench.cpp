// Launch to ready: the real program started on a generated budget, timed
// from the start of its process to its first idle moment once the splash has
// gone (it then ends without the exit sequence, see quitWhenReady). Runs
// under the offscreen platform, so no display is needed.
#include "BenchBudgets.h"

#include "budget/Connection.h"
#include "budget/Dates.h"
#include "budget/Planning.h"
#include "budget/VerifiedState.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QProcessEnvironment programEnvironment(const QTemporaryDir& home, const QString& quitWhen)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("BUDGORA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("BUDGORA_BENCH_QUIT_WHEN_READY"), quitWhen);
    return environment;
}

bool launch(const QProcessEnvironment& environment, const QString& budget)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BUDGORA_PROGRAM), {budget});
    return program.waitForFinished(600000) && program.exitCode() == 0;
}

void LaunchToReady(benchmark::State& state)
{
    const QString budget = benchBudget(int(state.range(0)));
    QTemporaryDir home;
    const QProcessEnvironment environment = programEnvironment(home, QStringLiteral("1"));
    for (auto _ : state) {
        if (!launch(environment, budget)) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
    }
}

BENCHMARK(LaunchToReady)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The generated budget as the program leaves it after a session: verified,
// given the month's follow-up rows, and carrying its own record of that.
QString recordedBudget(int expenses)
{
    const QString path = benchBudget(expenses);
    if (!budget::isAsLastVerified(path)) {
        {
            budget::Database db = openBenchBudget(path);
            const QDate today = QDate::currentDate();
            budget::EnsureMonthFollowUp(db, budget::monthName(today.month()), today.year());
        }
        budget::recordVerifiedState(path);
        benchRecord(path).remember(path);
    }
    return path;
}

// Launch to idle: as LaunchToReady, and until the budget's check behind the
// window has ended too. Arg 1 is how the budget is known as verified: 0 by
// its own record (no check at all), 1 by the application directory's
// record alone (quick_check behind the window, as every opening before the
// budgets carried their record). One untimed launch first takes the day's
// automatic backup, which later launches of the day do not repeat.
void LaunchToIdle(benchmark::State& state)
{
    const QString budget = recordedBudget(int(state.range(0)));
    const bool byOutsideRecord = state.range(1) == 1;
    QTemporaryDir home;
    if (byOutsideRecord) {
        budget::openConnection(budget, budget::FileAccess::ReadWrite)
            .exec(QStringLiteral("DELETE FROM budgora_verified_state"));
        budget::VerifiedBudgets(QDir(home.path()).filePath(QStringLiteral("VerifiedBudgets"))).remember(budget);
    }
    const QProcessEnvironment environment = programEnvironment(home, QStringLiteral("idle"));
    if (!launch(environment, budget)) {
        state.SkipWithError("the program did not start and end cleanly");
        return;
    }
    for (auto _ : state) {
        if (!launch(environment, budget)) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
    }
    if (byOutsideRecord)
        budget::recordVerifiedState(budget);
    else if (!budget::isAsLastVerified(budget))
        state.SkipWithError("the launches changed the budget");
}

BENCHMARK(LaunchToIdle)
    ->Args({10000, 0})
    ->Args({1000000, 0})
    ->Args({10000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

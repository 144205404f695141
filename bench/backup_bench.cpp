// Times the automatic backup of the generated budget of 10^5 expenses (the
// snapshot copy, its integrity check, the check of its figures, the fsync
// and the rename, its record and the rotation) and its second copy, beside
// a plain file copy and the checks of a copy alone, and what opening adds
// once today's backup is taken: a look at the names in the backup folder,
// beside the opening itself.
#include "BenchBudgets.h"

#include "budget/Connection.h"
#include "budget/Dates.h"
#include "budget/IntegrityCheck.h"
#include "budget/Planning.h"
#include "transfers/Backups.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int BackedUpExpenses = 100000;

// The CPU time of every thread of the process, per iteration (the
// benchmark's own CPU time counts the timing thread alone).
struct ProcessCpu {
    static double seconds()
    {
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    void report(benchmark::State& state) const
    {
        if (state.iterations() > 0)
            state.counters["process_cpu_ms"] = (seconds() - start) * 1000.0 / double(state.iterations());
    }
    double start = seconds();
};

QString scratchFolder(const char* name)
{
    const QString folder = QFileInfo(benchBudget(BackedUpExpenses)).dir().filePath(QString::fromLatin1(name));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void BM_Backup(benchmark::State& state)
{
    const QString budgetPath = benchBudget(BackedUpExpenses);
    openBenchBudget(budgetPath).close();
    const QString folder = scratchFolder("backup-bench");
    int second = 0;
    const ProcessCpu cpu;
    for (auto _ : state) {
        const QDateTime taken(QDate(2026, 12, 13), QTime(10, 0).addSecs(second++));
        const QString written = transfers::takeBackup(budgetPath, folder, QStringLiteral("manual"), taken, false);
        transfers::rotateBackups(folder, taken.date());
        benchmark::DoNotOptimize(written);
    }
    cpu.report(state);
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The second copy of a verified backup (removable disk): its bytes copied,
// synced and read back from the disk against its record's hash.
void BM_SecondCopy(benchmark::State& state)
{
    const QString budgetPath = benchBudget(BackedUpExpenses);
    openBenchBudget(budgetPath).close();
    const QString folder = scratchFolder("second-copy-bench");
    const QString second = QDir(folder).filePath(QStringLiteral("disk"));
    const QString written = transfers::takeBackup(budgetPath, folder, QStringLiteral("manual"),
                                                  QDateTime(QDate(2026, 12, 13), QTime(10, 0)), false);
    const ProcessCpu cpu;
    for (auto _ : state)
        transfers::copyBackupTo(written, second);
    cpu.report(state);
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_SecondCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCopy(benchmark::State& state)
{
    const QString budgetPath = benchBudget(BackedUpExpenses);
    const QString folder = scratchFolder("plain-copy-bench");
    const QString copy = QDir(folder).filePath(QStringLiteral("copy.bgd"));
    for (auto _ : state) {
        QFile::remove(copy);
        QFile::copy(budgetPath, copy);
        const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The checks of a copy on their own: 0 quick_check, 1 the single
// integrity_check that backups ran before (the whole file in its page
// cache), 2 the full check as backups run it now (fullIntegrityFinding:
// two halves at once), 3 the expense table's half alone.
void BM_CopyCheck(benchmark::State& state)
{
    const QString budgetPath = benchBudget(BackedUpExpenses);
    const QString folder = scratchFolder("check-bench");
    const QString copy = QDir(folder).filePath(QStringLiteral("copy.bgd"));
    QFile::copy(budgetPath, copy);
    const ProcessCpu cpu;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            if (!budget::fullIntegrityFinding(copy).isEmpty())
                state.SkipWithError("the copy does not pass the check");
            continue;
        }
        budget::Database db = budget::openConnection(copy, budget::FileAccess::ReadOnly);
        db.setStepTimeLimit(std::chrono::milliseconds(0));
        const qint64 cacheKiB = state.range(1) > 0 ? state.range(1) : QFileInfo(copy).size() / 1024 + 1024;
        db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
        const QString sql = state.range(0) == 0   ? QStringLiteral("PRAGMA quick_check(1)")
                            : state.range(0) == 1 ? QStringLiteral("PRAGMA integrity_check(1)")
                                                  : QStringLiteral("SELECT * FROM pragma_integrity_check('Dépenses')");
        budget::Statement check = db.prepare(sql);
        if (!check.next() || check.text(0) != QLatin1String("ok"))
            state.SkipWithError("the copy does not pass the check");
    }
    cpu.report(state);
    QDir(folder).removeRecursively();
}
// The second argument is the checking connection's page cache in KiB, 0
// for the whole file.
BENCHMARK(BM_CopyCheck)
    ->ArgsProduct({{0, 1, 2, 3}, {0}})
    ->Args({1, 2048})
    ->Args({1, 8192})
    ->Args({3, 2048})
    ->Args({3, 8192})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Opening as the program does it, with and without the look for today's backup.
void BM_Open(benchmark::State& state)
{
    const QString budgetPath = benchBudget(BackedUpExpenses);
    const QString folder = scratchFolder("open-bench");
    const QDate today(2026, 12, 13);
    // A folder as a year of use leaves it: 44 backups, today's among them.
    for (int day = 0; day < 44; ++day) {
        QFile name(QDir(folder).filePath(
            QStringLiteral("%1T10-00-00 open.bgd").arg(today.addDays(-day * 8).toString(Qt::ISODate))));
        if (!name.open(QIODevice::WriteOnly))
            state.SkipWithError("the backup folder cannot be written");
    }
    const bool look = state.range(0) != 0;
    for (auto _ : state) {
        budget::Database db = openBenchBudget(budgetPath);
        budget::EnsureMonthFollowUp(db, budget::monthName(today.month()), today.year());
        if (look && !transfers::hasBackupOn(folder, today, QStringLiteral("open")))
            state.SkipWithError("today's backup not found");
        benchmark::DoNotOptimize(db);
    }
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

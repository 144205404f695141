// Times the File commands that work on whole budgets on the generated budget
// of 10^6 expenses: importing a budget of 10^5 expenses of which half are
// already present, importing it a second time, and the security copy; each
// beside the bare SQLite statements (or the plain file copy) doing the same
// work. The writing benchmarks work on scratch copies beside the generated
// budgets, removed at the end.
#include "BenchBudgets.h"

#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/Import.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int TargetExpenses = 1000000;

QString benchFile(const QString& name)
{
    return QFileInfo(benchBudget(TargetExpenses)).dir().filePath(name);
}

void execBare(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The source: 10^5 expenses, the first half copies of expenses of the 10^6
// budget, the second half expenses it does not hold (their descriptions are
// new). Made once and kept with the generated budgets.
QString importSource()
{
    const QString path = benchFile(QStringLiteral("transfer-source-100000.bgd"));
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    {
        budget::Database db = budget::createBudget(building);
        budget::Statement attach = db.prepare(QStringLiteral("ATTACH ?1 AS big"));
        attach.bind(1, benchBudget(TargetExpenses));
        attach.run();
        db.exec(QStringLiteral(
            "BEGIN;"
            "INSERT INTO main.\"Dépenses\" SELECT * FROM big.\"Dépenses\" WHERE rowid % 20 = 0;"
            "INSERT INTO main.\"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville) "
            " SELECT \"Catégorie\", DateAchat, Montant, ModePaiement, 'Imported ' || rowid, Commerce, Ville"
            " FROM big.\"Dépenses\" WHERE rowid % 20 = 10;"
            "COMMIT;"
            "DETACH big"));
    }
    if (!QFile::rename(building, path))
        throw std::runtime_error("The import source could not be written.");
    return path;
}

// A fresh copy of the 10^6 budget that the writing benchmarks may change.
QString scratchTarget(const char* name)
{
    const QString path = benchFile(QString::fromLatin1(name));
    QFile::remove(path);
    if (!QFile::copy(benchBudget(TargetExpenses), path))
        throw std::runtime_error("The scratch budget could not be written.");
    return path;
}

// The same merge in bare statements on the budget's connection: the source
// attached, its distinct rows counted against the budget through the date
// and amount index, the missing copies added in the source's order.
void bareImport(sqlite3* db, const QString& source)
{
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, "ATTACH ?1 AS src", -1, &attach, nullptr);
    const QByteArray path = source.toUtf8();
    sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    // The same page cache as the program's import: the fastest plain form.
    execBare(db, "PRAGMA cache_size = -65536");
    execBare(db,
             "BEGIN IMMEDIATE;"
             "CREATE TEMP TABLE g AS SELECT \"Catégorie\" COLLATE BINARY AS c, DateAchat AS d, Montant AS m,"
             " ModePaiement COLLATE BINARY AS p, Description AS de, Commerce COLLATE BINARY AS co,"
             " Ville COLLATE BINARY AS v, count(*) AS k, 0 AS present FROM src.\"Dépenses\""
             " GROUP BY 1, 2, 3, 4, 5, 6, 7;"
             "UPDATE g SET present = (SELECT count(*) FROM main.\"Dépenses\" AS t WHERE t.DateAchat IS g.d"
             " AND t.Montant IS g.m AND t.\"Catégorie\" IS g.c COLLATE BINARY AND t.ModePaiement IS g.p COLLATE BINARY"
             " AND t.Description IS g.de AND t.Commerce IS g.co COLLATE BINARY AND t.Ville IS g.v COLLATE BINARY);"
             "DELETE FROM g WHERE present >= k;"
             "CREATE INDEX temp.g_key ON g (d, m, c, p, de, co, v);"
             "INSERT INTO main.\"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville)"
             " SELECT r.c, r.d, r.m, r.p, r.de, r.co, r.v FROM (SELECT rowid AS seq, \"Catégorie\" COLLATE BINARY AS c,"
             "  DateAchat AS d, Montant AS m, ModePaiement COLLATE BINARY AS p, Description AS de,"
             "  Commerce COLLATE BINARY AS co, Ville COLLATE BINARY AS v, row_number() OVER (PARTITION BY"
             "  \"Catégorie\" COLLATE BINARY, DateAchat, Montant, ModePaiement COLLATE BINARY, Description,"
             "  Commerce COLLATE BINARY, Ville COLLATE BINARY ORDER BY rowid) AS occurrence FROM src.\"Dépenses\") AS r"
             " JOIN g ON g.d IS r.d AND g.m IS r.m AND g.c IS r.c AND g.p IS r.p AND g.de IS r.de AND g.co IS r.co"
             " AND g.v IS r.v WHERE r.occurrence > g.present ORDER BY r.seq;"
             "DROP TABLE g;"
             "COMMIT;"
             "DETACH src");
}

void checkAdded(benchmark::State& state, qint64 added, qint64 expected)
{
    if (added != expected)
        state.SkipWithError("unexpected number of added expenses");
}

qint64 expenseCount(const budget::Database& db)
{
    budget::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"Dépenses\""));
    count.next();
    return count.integer(0);
}

// ------------------------------------------------------------ the import

void ImportHalfNew(benchmark::State& state)
{
    const QString source = importSource();
    for (auto _ : state) {
        state.PauseTiming();
        budget::Database db = budget::openBudget(scratchTarget("transfer-scratch.bgd"));
        state.ResumeTiming();
        const budget::ImportResult result = budget::importExpenses(db, source, [] { return true; });
        state.PauseTiming();
        checkAdded(state, result.added, 50000);
        db.close();
        state.ResumeTiming();
    }
}

void ImportHalfNewBare(benchmark::State& state)
{
    const QString source = importSource();
    for (auto _ : state) {
        state.PauseTiming();
        budget::Database db = budget::openBudget(scratchTarget("transfer-scratch.bgd"));
        const qint64 before = expenseCount(db);
        state.ResumeTiming();
        bareImport(db.handle(), source);
        state.PauseTiming();
        checkAdded(state, expenseCount(db) - before, 50000);
        db.close();
        state.ResumeTiming();
    }
}

// The same source once more: everything is already there.
void ImportAgain(benchmark::State& state)
{
    const QString source = importSource();
    budget::Database db = budget::openBudget(scratchTarget("transfer-again.bgd"));
    budget::importExpenses(db, source);
    for (auto _ : state)
        checkAdded(state, budget::importExpenses(db, source, [] { return true; }).added, 0);
}

void ImportAgainBare(benchmark::State& state)
{
    const QString source = importSource();
    budget::Database db = budget::openBudget(scratchTarget("transfer-again.bgd"));
    budget::importExpenses(db, source);
    const qint64 before = expenseCount(db);
    for (auto _ : state) {
        bareImport(db.handle(), source);
        state.PauseTiming();
        checkAdded(state, expenseCount(db) - before, 0);
        state.ResumeTiming();
    }
}

// The same source into a budget of 10^5 expenses without the program's
// indexes, as another tool makes it.
void ImportIntoBudgetWithoutIndexes(benchmark::State& state)
{
    const QString source = importSource();
    const QString target = benchFile(QStringLiteral("transfer-unindexed.bgd"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        if (!QFile::copy(benchBudget(100000), target))
            throw std::runtime_error("The scratch budget could not be written.");
        budget::Database db = budget::openBudget(target);
        db.exec(QStringLiteral("DROP INDEX \"Dépenses DateAchat\"; DROP INDEX \"Dépenses Catégorie\"; "
                               "DROP INDEX \"Dépenses ModePaiement\"; DROP INDEX \"Dépenses Commerce\"; "
                               "DROP INDEX \"Dépenses Ville\""));
        state.ResumeTiming();
        budget::importExpenses(db, source, [] { return true; });
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    QFile::remove(target);
}

// ------------------------------------------------------------ the security copy

void SecurityCopy(benchmark::State& state)
{
    const budget::Database db = openBenchBudget(benchBudget(TargetExpenses));
    const QString directory = QFileInfo(benchBudget(TargetExpenses)).absolutePath();
    for (auto _ : state)
        budget::writeBudgetCopy(db, directory, QStringLiteral("transfer-copy.bgd"));
}

// A plain copy of the file, synced, as `cp` followed by `sync` would do.
void PlainFileCopy(benchmark::State& state)
{
    const std::filesystem::path from = benchBudget(TargetExpenses).toStdString();
    const std::filesystem::path to = benchFile(QStringLiteral("transfer-copy.bgd")).toStdString();
    for (auto _ : state) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        const int fd = ::open(to.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
}

BENCHMARK(ImportHalfNew)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ImportHalfNewBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ImportAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ImportAgainBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ImportIntoBudgetWithoutIndexes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SecurityCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name : {"transfer-scratch.bgd", "transfer-again.bgd", "transfer-copy.bgd"})
        QFile::remove(benchFile(QString::fromLatin1(name)));
    return 0;
}

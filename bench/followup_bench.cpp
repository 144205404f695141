// Times the follow-up's and the income window's work: on the generated
// budget of 10^6 expenses the follow-up's whole fill, one step back and a
// drill-down from a month total; on a budget of 10^5 incomes the three
// income listings with their totals. Each beside the bare SQLite statements
// that do the same work the plain way (no wrappers, no texts).
#include "BenchBudgets.h"

#include "budget/BudgetFile.h"
#include "budget/Dates.h"
#include "budget/ExpenseSearch.h"
#include "income/IncomeLogic.h"
#include "planning/FollowUpLogic.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// The follow-up and drill-down benchmarks read the largest generated budget.
constexpr int Expenses = 1000000;
// Number of incomes written into the separate income budget that incomeBudget builds.
constexpr int Incomes = 100000;
// The generated budgets end on 31 December 2026.
constexpr budget::MonthYear Base{12, 2026};
// The follow-up window is Base's; Today fixes the month and year used by the income listings.
const QDate Today(2026, 12, 15);

sqlite3_stmt* prepareBare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
}

// Steps a statement to its end, reading every column.
void drain(sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
    sqlite3_reset(statement);
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// ISO date text, the form in which the statements compare DateAchat and DateRevenus.
QString day(QDate date) { return date.toString(Qt::ISODate); }
// First day of a month, the lower bound of its half-open range.
QDate first(budget::MonthYear month) { return QDate(month.year, month.month, 1); }

// The plain statements of one month: the planned row of every category,
// the three totals.
struct BareMonth {
    // Both statements are prepared once per benchmark and reused for every month, so preparation
    // stays out of the timed loop.
    explicit BareMonth(sqlite3* db)
        : planned(prepareBare(db, "SELECT \"Type dépenses\", MontMaxMois FROM Suivi WHERE \"Année\" = ?1 AND Mois = ?2")),
          totals(prepareBare(db, "SELECT (SELECT sum(MontMaxMois) FROM Suivi WHERE \"Année\" = ?3 AND Mois = ?4), "
                                 "(SELECT sum(Montant) FROM \"Dépenses\" WHERE DateAchat >= ?1 AND DateAchat < ?2), "
                                 "(SELECT sum(Montant) FROM Revenus WHERE DateRevenus >= ?1 AND DateRevenus < ?2)"))
    {
    }
    // The object owns both statements and finalizes them here, so it must go out of scope before
    // the Database whose handle made them.
    ~BareMonth()
    {
        sqlite3_finalize(planned);
        sqlite3_finalize(totals);
    }
    // Every call rebinds all parameters, so one BareMonth can serve successive months, as the fill
    // does for each month of the window.
    void run(budget::MonthYear month)
    {
        // Suivi stores the month as the name budget::monthName gives, not as a number, so the
        // planned and totals statements bind that text.
        const QString name = budget::monthName(month.month);
        sqlite3_bind_int(planned, 1, month.year);
        bindText(planned, 2, name);
        drain(planned);
        bindText(totals, 1, day(first(month)));
        bindText(totals, 2, day(first(month).addMonths(1)));
        sqlite3_bind_int(totals, 3, month.year);
        bindText(totals, 4, name);
        drain(totals);
    }
    // Owned by this object and finalized in its destructor.
    sqlite3_stmt* planned;
    sqlite3_stmt* totals;
};

// ------------------------------------------------------------ the whole fill

void FollowUpFill(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    // The window of months around Base; the rows come in one call, then each month's totals
    // separately.
    const auto months = budget::ComputeMonthWindow(Base.month, Base.year);
    for (auto _ : state) {
        benchmark::DoNotOptimize(planning::followUpRows(db, months));
        for (const budget::MonthYear month : months)
            benchmark::DoNotOptimize(planning::followUpTotals(db, month));
    }
}

// The crosstab the plain way: the categories of all expenses, each one's
// sums of the four months over the four months' expenses, and each month's
// planned rows and totals.
void FollowUpFillBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    sqlite3* handle = db.handle();
    const auto months = budget::ComputeMonthWindow(Base.month, Base.year);
    // The names come from all expenses, not only the window's, so categories with no expenses in
    // these months still get a row.
    sqlite3_stmt* names = prepareBare(handle, "SELECT DISTINCT \"Catégorie\" FROM \"Dépenses\" ORDER BY \"Catégorie\"");
    // The outer WHERE limits the scan to ?1 to ?5, and each CASE sums one month between
    // consecutive bounds; expenses outside a month give NULL there and count for nothing.
    sqlite3_stmt* crosstab = prepareBare(
        handle, "SELECT \"Catégorie\", sum(CASE WHEN DateAchat >= ?1 AND DateAchat < ?2 THEN Montant END), "
                "sum(CASE WHEN DateAchat >= ?2 AND DateAchat < ?3 THEN Montant END), "
                "sum(CASE WHEN DateAchat >= ?3 AND DateAchat < ?4 THEN Montant END), "
                "sum(CASE WHEN DateAchat >= ?4 AND DateAchat < ?5 THEN Montant END) "
                "FROM \"Dépenses\" WHERE DateAchat >= ?1 AND DateAchat < ?5 GROUP BY \"Catégorie\"");
    // months[3 - i] makes ?1 the first day of months[3] and ?4 that of months[0], and ?5 the month
    // after months[0]; if months[0] is December 2026 and months[3] September 2026, the bounds are
    // 2026-09-01, 10-01, 11-01, 12-01 and 2027-01-01.
    for (int i = 0; i < 4; ++i)
        bindText(crosstab, 1 + i, day(first(months[std::size_t(3 - i)])));
    bindText(crosstab, 5, day(first(months[0]).addMonths(1)));
    // One BareMonth for all four months, as its statements rebind on every run.
    BareMonth month(handle);
    for (auto _ : state) {
        drain(names);
        drain(crosstab);
        for (const budget::MonthYear m : months)
            month.run(m);
    }
    sqlite3_finalize(names);
    sqlite3_finalize(crosstab);
}

// ------------------------------------------------------------ one step back

void FollowUpStepBack(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    const auto months = budget::ComputeMonthWindow(Base.month, Base.year);
    QStringList categories;
    // The categories are gathered once before timing, so the loop measures reading the new month's
    // cells and not building the row list.
    for (const planning::FollowUpRow& row : planning::followUpRows(db, months))
        categories << row.category;
    // The month read is the fourth of the window computed from months[1].
    const budget::MonthYear entering = budget::ComputeMonthWindow(months[1].month, months[1].year)[3];
    for (auto _ : state) {
        benchmark::DoNotOptimize(planning::hasExpenses(db));
        // A reader for the one month, asked for each category in turn.
        planning::MonthCellReader reader(db, entering);
        for (const QString& category : categories)
            benchmark::DoNotOptimize(reader.read(category));
        benchmark::DoNotOptimize(planning::followUpTotals(db, entering));
    }
}

void FollowUpStepBackBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    sqlite3* handle = db.handle();
    // Fourth month of Base's window: its expenses grouped by category, then its planned rows and
    // totals.
    const budget::MonthYear entering = budget::ComputeMonthWindow(Base.month, Base.year)[3];
    sqlite3_stmt* crosstab = prepareBare(handle, "SELECT \"Catégorie\", sum(Montant) FROM \"Dépenses\" "
                                                 "WHERE DateAchat >= ?1 AND DateAchat < ?2 GROUP BY \"Catégorie\"");
    bindText(crosstab, 1, day(first(entering)));
    bindText(crosstab, 2, day(first(entering).addMonths(1)));
    BareMonth month(handle);
    for (auto _ : state) {
        drain(crosstab);
        month.run(entering);
    }
    sqlite3_finalize(crosstab);
}

// ------------------------------------------------------------ drill-down from a month total

void FollowUpDrillDown(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    // A query for every expense of Base's month with no category, built once before timing.
    const budget::ExpenseQuery query = planning::drillDownQuery(Base, std::nullopt);
    for (auto _ : state) {
        const budget::SearchResult result = budget::runExpenseSearch(db, query);
        // The result's statistics are also turned into the texts shown, so that formatting is part
        // of the measured cost.
        benchmark::DoNotOptimize(platform::statisticsTexts(result.statistics, QChar('.')));
    }
}

// The month's expenses newest first, with their smallest, largest, sum and count.
void FollowUpDrillDownBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    sqlite3_stmt* found = prepareBare(db.handle(), "SELECT rowid, Montant FROM \"Dépenses\" WHERE DateAchat >= ?1 "
                                                   "AND DateAchat <= ?2 ORDER BY DateAchat DESC, rowid DESC");
    bindText(found, 1, day(first(Base)));
    // The upper bound is the month's last day and the WHERE is inclusive, so for December 2026 the
    // range is 2026-12-01 to 2026-12-31.
    bindText(found, 2, day(first(Base).addMonths(1).addDays(-1)));
    // Declared outside the loop so each iteration reuses its storage after clear.
    std::vector<std::int64_t> rowids;
    for (auto _ : state) {
        rowids.clear();
        // With no rows the minimum and maximum stay at these extremes and the total at zero.
        std::int64_t lowest = INT64_MAX, highest = INT64_MIN, total = 0;
        while (sqlite3_step(found) == SQLITE_ROW) {
            rowids.push_back(sqlite3_column_int64(found, 0));
            const std::int64_t amount = sqlite3_column_int64(found, 1);
            lowest = std::min(lowest, amount);
            highest = std::max(highest, amount);
            total += amount;
        }
        sqlite3_reset(found);
        benchmark::DoNotOptimize(lowest + highest + total);
    }
    sqlite3_finalize(found);
}

// ------------------------------------------------------------ income listings

// A copy of the 10^4 budget with 10^5 incomes over twenty years, made once.
QString incomeBudget()
{
    // Function-local static: the budget is found or built once per process and its path returned
    // on later calls.
    static QString path;
    if (path.isEmpty()) {
        const QString original = benchBudget(10000);
        path = QFileInfo(original).dir().filePath(QStringLiteral("income-%1.bgd").arg(Incomes));
        // A budget left by an earlier run is reused as it is.
        if (!QFileInfo::exists(path)) {
            // The budget is built under a .part name and renamed only once complete, so an
            // interrupted run never leaves a partial file at the final path.
            const QString part = path + QStringLiteral(".part");
            // Clears any .part file left by an interrupted earlier run, so the copy starts fresh.
            QFile::remove(part);
            if (!QFile::copy(original, part))
                throw std::runtime_error("The income budget could not be written.");
            {
                budget::Database db = budget::openBudget(part);
                // All inserts go into one transaction, committed once after the loop.
                budget::Transaction transaction(db);
                budget::Statement insert = db.prepare(QStringLiteral(
                    "INSERT INTO Revenus (Source, Description, DateRevenus, Montant) VALUES (?1, ?2, ?3, ?4)"));
                const QDate start(2007, 1, 1);
                // Days from 2007-01-01 to 2026-12-31, the span over which the incomes are spread.
                const int days = int(start.daysTo(QDate(2026, 12, 31)));
                for (int i = 0; i < Incomes; ++i) {
                    insert.reset();
                    // The date offset i * days / Incomes spreads the incomes evenly, so i = 50000
                    // lands halfway through the span; sources repeat every 37 rows and amounts run
                    // from 1000 to 9999 cents.
                    insert.bindAll(QStringLiteral("Source %1").arg(i % 37), QStringLiteral("Income number %1").arg(i),
                                   start.addDays(qint64(i) * days / Incomes), budget::Money::fromCents(1000 + i % 9000));
                    insert.run();
                }
                transaction.commit();
                // Run after the commit, as generate_budget does for the expense budgets.
                db.exec(QStringLiteral("PRAGMA optimize"));
            }
            // The inner block has ended and the Database is out of scope before the file is
            // renamed.
            QFile::rename(part, path);
        }
    }
    return path;
}

void IncomeListing(benchmark::State& state)
{
    budget::Database db = budget::openBudget(incomeBudget());
    // Range 0, 1 and 2 select the monthly, yearly and full listings.
    const auto mode = income::ListingMode(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(income::listIncome(db, mode, Today));
        benchmark::DoNotOptimize(income::incomeTotal(db, mode, Today));
    }
}

void IncomeListingBare(benchmark::State& state)
{
    budget::Database db = budget::openBudget(incomeBudget());
    sqlite3* handle = db.handle();
    const auto mode = income::ListingMode(state.range(0));
    const bool all = mode == income::ListingMode::All;
    // Monthly covers Today's month, yearly its calendar year; with Today 2026-12-15 these are
    // 2026-12-01 to 2027-01-01 and 2026-01-01 to 2027-01-01, both half-open.
    const QDate from = mode == income::ListingMode::Monthly ? QDate(Today.year(), Today.month(), 1)
                                                            : QDate(Today.year(), 1, 1);
    const QDate to = mode == income::ListingMode::Monthly ? from.addMonths(1) : from.addYears(1);
    // The full listing has no WHERE, so its from and to are computed but never bound.
    sqlite3_stmt* rows = prepareBare(
        handle, all ? "SELECT rowid, Source, Description, DateRevenus, Montant FROM Revenus ORDER BY DateRevenus DESC"
                    : "SELECT rowid, Source, Description, DateRevenus, Montant FROM Revenus WHERE DateRevenus >= ?1 "
                      "AND DateRevenus < ?2 ORDER BY DateRevenus DESC");
    sqlite3_stmt* total = prepareBare(handle, all ? "SELECT sum(Montant) FROM Revenus"
                                                  : "SELECT sum(Montant) FROM Revenus WHERE DateRevenus >= ?1 AND "
                                                    "DateRevenus < ?2");
    // Both statements take the same two bounds, bound once before timing.
    if (!all)
        for (sqlite3_stmt* statement : {rows, total}) {
            bindText(statement, 1, day(from));
            bindText(statement, 2, day(to));
        }
    for (auto _ : state) {
        drain(rows);
        drain(total);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(total);
}

} // namespace

// Each of the program's operations is registered right before its bare counterpart.
BENCHMARK(FollowUpFill)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowUpFillBare)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowUpStepBack)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowUpStepBackBare)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowUpDrillDown)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowUpDrillDownBare)->Unit(benchmark::kMillisecond);
// 0 monthly, 1 yearly, 2 all.
BENCHMARK(IncomeListing)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(IncomeListingBare)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The income listings' budget needs no Qt application object.
BENCHMARK_MAIN();

// Times the charts window's data and drawing: on the generated budget of
// 10^6 expenses each view's one grouped statement (spending by category over
// the last twelve months and over a year, planned against realised for all
// categories and for one, income against expenses), each beside the bare
// SQLite statement that does the same grouping the plain way; then laying
// out and painting a chart of thirteen bars and one of twelve months.
#include "BenchBudgets.h"

#include "charts/ChartData.h"
#include "charts/ChartTables.h"
#include "platform/ChartPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

// Every benchmark in this file reads the one generated budget of this size, so each pays the same
// data volume and differs only in the statement or view measured.
constexpr int Expenses = 1000000;
// The generated budgets end on 31 December 2026.
const QDate Today(2026, 12, 15);

// Throws std::runtime_error with SQLite's message when the SQL does not compile, so a bare
// benchmark stops at setup instead of timing a null statement.
sqlite3_stmt* prepareBare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
}

void drain(sqlite3_stmt* statement)
{
    // Each column of each row is read as text, so the bare statements pay for producing their
    // values much as the program's views do for theirs.
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
    // The reset rewinds the statement but keeps its bound parameters, which is why the benchmarks
    // bind once before their loop and drain the same statement every iteration.
    sqlite3_reset(statement);
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because the QByteArray holding the
    // UTF-8 text is destroyed when this function returns.
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

charts::DateRange rangeOf(int argument)
{
    // Argument 0 picks the last twelve months up to Today and any other value this month, so
    // Arg(0) and Arg(1) on the spending benchmarks time the two periods.
    return charts::periodRange(argument == 0 ? charts::Period::LastTwelveMonths : charts::Period::ThisMonth, Today);
}

// ------------------------------------------------------------ spending by category
void SpendingByCategory(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    // The range is worked out once, outside the timed loop, so only the query and the choice of
    // top categories are measured.
    const charts::DateRange range = rangeOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(charts::topCategories(charts::spendingByCategory(db, range)));
}

// Grouped by the stored bytes, without the names' collation or spelling.
void SpendingByCategoryBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    const charts::DateRange range = rangeOf(int(state.range(0)));
    sqlite3_stmt* grouped = prepareBare(db.handle(), "SELECT \"Catégorie\", sum(Montant) FROM \"Dépenses\" "
                                                     "WHERE DateAchat >= ?1 AND DateAchat <= ?2 GROUP BY \"Catégorie\"");
    // Both bounds are ISO dates compared as text against DateAchat, and the WHERE is inclusive at
    // both ends, so a range ending on 2026-12-31 takes in that day.
    bindText(grouped, 1, range.from.toString(Qt::ISODate));
    bindText(grouped, 2, range.to.toString(Qt::ISODate));
    for (auto _ : state)
        drain(grouped);
    sqlite3_finalize(grouped);
}

// ------------------------------------------------------------ month by month
std::optional<QString> categoryOf(const budget::Database& db, int argument)
{
    // Argument 0 means no category, which both month-by-month benchmarks read as all categories
    // together.
    if (argument == 0)
        return std::nullopt;
    // The first name the program lists is used; QList::value gives an empty string instead of
    // failing when the budget has no categories.
    return charts::categoryNames(db).value(0);
}

void PlannedAgainstRealised(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    const auto months = charts::lastTwelveMonths(Today);
    // The category is looked up once, outside the timed loop, so its cost stays out of the
    // measurement.
    const std::optional<QString> category = categoryOf(db, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(charts::plannedAgainstRealised(db, months, category));
}

void PlannedAgainstRealisedBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    const auto months = charts::lastTwelveMonths(Today);
    const std::optional<QString> category = categoryOf(db, int(state.range(0)));
    // With a category, the planned Suivi rows matching ?5 are returned as they are; without one,
    // the planned amounts are summed per year and month. Either way, the expense sums and planned
    // rows come back as one result through UNION ALL.
    sqlite3_stmt* grouped = prepareBare(
        db.handle(), category ? "SELECT substr(DateAchat, 1, 7), sum(Montant) FROM \"Dépenses\" WHERE "
                                "DateAchat >= ?1 AND DateAchat < ?2 AND \"Catégorie\" = ?5 GROUP BY 1 "
                                "UNION ALL SELECT \"Année\" || Mois, MontMaxMois FROM Suivi "
                                "WHERE \"Année\" >= ?3 AND \"Année\" <= ?4 AND \"Type dépenses\" = ?5"
                              : "SELECT substr(DateAchat, 1, 7), sum(Montant) FROM \"Dépenses\" WHERE "
                                "DateAchat >= ?1 AND DateAchat < ?2 GROUP BY 1 "
                                "UNION ALL SELECT \"Année\" || Mois, sum(MontMaxMois) FROM Suivi "
                                "WHERE \"Année\" >= ?3 AND \"Année\" <= ?4 GROUP BY \"Année\", Mois");
    // ?1 is the first day of the front month and ?2 the first day of the month after the back one,
    // a half-open range; if the back month is December 2026, ?2 is 2027-01-01.
    bindText(grouped, 1, QDate(months.front().year, months.front().month, 1).toString(Qt::ISODate));
    bindText(grouped, 2, QDate(months.back().year, months.back().month, 1).addMonths(1).toString(Qt::ISODate));
    sqlite3_bind_int(grouped, 3, months.front().year);
    sqlite3_bind_int(grouped, 4, months.back().year);
    // Parameter 5 is bound only when a category was chosen, because only that version of the
    // statement contains it.
    if (category)
        bindText(grouped, 5, *category);
    for (auto _ : state)
        drain(grouped);
    sqlite3_finalize(grouped);
}

void IncomeAgainstExpenses(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    const auto months = charts::lastTwelveMonths(Today);
    for (auto _ : state)
        benchmark::DoNotOptimize(charts::incomeAgainstExpenses(db, months));
}

void IncomeAgainstExpensesBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    const auto months = charts::lastTwelveMonths(Today);
    // Both branches of the UNION ALL share ?1 and ?2, so expenses and incomes are grouped by month
    // over the same half-open range with a single binding.
    sqlite3_stmt* grouped = prepareBare(
        db.handle(), "SELECT substr(DateAchat, 1, 7), sum(Montant) FROM \"Dépenses\" "
                     "WHERE DateAchat >= ?1 AND DateAchat < ?2 GROUP BY 1 "
                     "UNION ALL SELECT substr(DateRevenus, 1, 7), sum(Montant) FROM Revenus "
                     "WHERE DateRevenus >= ?1 AND DateRevenus < ?2 GROUP BY 1");
    bindText(grouped, 1, QDate(months.front().year, months.front().month, 1).toString(Qt::ISODate));
    bindText(grouped, 2, QDate(months.back().year, months.back().month, 1).addMonths(1).toString(Qt::ISODate));
    for (auto _ : state)
        drain(grouped);
    sqlite3_finalize(grouped);
}

// ------------------------------------------------------------ drawing
// Lays out and paints a chart at 900 x 560 at the pixel ratio `state.range(1)`.
void DrawChart(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(Expenses));
    // Range 0 builds the spending view of the top categories over the last twelve months, any
    // other value the income-against-expenses view; only its chart part is kept, built once before
    // timing.
    const platform::ChartContent content =
        state.range(0) == 0
            ? charts::spendingView(charts::topCategories(charts::spendingByCategory(db, rangeOf(0))), QChar('.')).chart
            : charts::cashView(charts::incomeAgainstExpenses(db, charts::lastTwelveMonths(Today)), QChar('.')).chart;
    const qreal ratio = qreal(state.range(1));
    const QSize size(900, 560);
    // The image has physical pixels of the logical size times the ratio, 1800 x 1120 at ratio 2,
    // and setDevicePixelRatio lets the painting still work in 900 x 560 logical units.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const QFont font;
    for (auto _ : state) {
        // A new painter per iteration ends at the close of each loop body, so every timed pass
        // includes finishing its painting on the image.
        QPainter painter(&image);
        // The layout is redone inside the loop, so the timing covers the layout and the painting
        // together.
        platform::paintChart(painter, platform::layoutChart(content, QSizeF(size), font));
    }
}

} // namespace

BENCHMARK(SpendingByCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SpendingByCategoryBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlannedAgainstRealised)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlannedAgainstRealisedBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(IncomeAgainstExpenses)->Unit(benchmark::kMillisecond);
BENCHMARK(IncomeAgainstExpensesBare)->Unit(benchmark::kMillisecond);
// Each pair is the view (0 spending, 1 income against expenses) then the pixel ratio, giving four
// combinations.
BENCHMARK(DrawChart)->Args({0, 1})->Args({0, 2})->Args({1, 1})->Args({1, 2})->Unit(benchmark::kMillisecond);

// Fonts need the application object: the offscreen platform, no display.
int main(int argc, char** argv)
{
    // The platform plugin is chosen when the application object is built, so the variable must be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "ChartsFixtures.h"

#include "charts/ChartTables.h"

using budget::Money;
using charts::DateRange;
using charts::Period;

// Every period: each bar is the sum of its categories' expenses to the
// ten-thousandth, the bars and "Other" add up to the period's total, and the
// expenses its drill-down finds add up to the bar.
TEST_F(ChartsTest, EachBarIsItsExpensesSumAndTheBarsMakeThePeriodsTotal)
{
    const struct {
        Period period;
        DateRange chosen;
        DateRange expected;
        std::size_t bars;
    } cases[] = {
        {Period::ThisMonth, {}, {QDate(2026, 3, 1), QDate(2026, 3, 31)}, 0},
        {Period::LastMonth, {}, {QDate(2026, 2, 1), QDate(2026, 2, 28)}, 0},
        {Period::ThisYear, {}, {QDate(2026, 1, 1), QDate(2026, 12, 31)}, 13},
        {Period::LastTwelveMonths, {}, {QDate(2025, 4, 1), QDate(2026, 3, 31)}, 13},
        // Chosen the wrong way round; a day of the year before counts.
        {Period::Chosen, {QDate(2025, 3, 10), QDate(2024, 12, 31)}, {QDate(2024, 12, 31), QDate(2025, 3, 10)}, 0},
        {Period::Chosen, {QDate(2027, 1, 1), QDate(2027, 2, 1)}, {QDate(2027, 1, 1), QDate(2027, 2, 1)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.period));
        const DateRange range = charts::periodRange(c.period, QDate(2026, 3, 15), c.chosen);
        EXPECT_EQ(range, c.expected);
        const std::vector<charts::CategoryAmount> amounts = charts::spendingByCategory(db(), range);
        const std::vector<charts::CategoryBar> bars = charts::topCategories(amounts);
        if (c.bars) {
            EXPECT_EQ(bars.size(), c.bars);
        }
        EXPECT_LE(bars.size(), 13u);
        Money sum;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const charts::CategoryBar& bar = bars[i];
            SCOPED_TRACE(bar.label.toStdString());
            EXPECT_EQ(bar.amount, plainSum(range, bar.categories));
            EXPECT_EQ(bar.isOther, i == 12);
            if (i > 0 && !bar.isOther) {
                EXPECT_GE(bars[i - 1].amount, bar.amount);
            }
            sum += bar.amount;
            const budget::SearchStatistics found =
                budget::searchStatistics(db(), charts::expensesOf(range, bar.categories));
            EXPECT_EQ(found.total, bar.amount);
        }
        EXPECT_EQ(sum, plainSum(range));
        // The table says what the chart draws, and its total is the period's.
        const charts::ViewContent view = charts::spendingView(bars, QChar('.'));
        ASSERT_EQ(view.table.rows.size(), bars.size() + 1);
        EXPECT_EQ(view.table.rows.back()[1], plainSum(range).toDisplayText(QChar('.')));
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(view.chart.groups[i].values.front(), bars[i].amount);
            EXPECT_EQ(view.table.rows[i][1], bars[i].amount.toDisplayText(QChar('.')));
        }
    }
}

// Spellings that differ in letter case are one category, shown as the
// category spells itself; its bar holds all three.
TEST_F(ChartsTest, SpellingsOfOneCategoryAreOneBarInItsOwnSpelling)
{
    const DateRange year = charts::periodRange(Period::LastTwelveMonths, QDate(2026, 3, 15));
    const std::vector<charts::CategoryAmount> amounts = charts::spendingByCategory(db(), year);
    ASSERT_FALSE(amounts.empty());
    EXPECT_EQ(amounts.front().category, "Food");
    EXPECT_EQ(amounts.front().amount, plainSum(year, {QStringLiteral("food")}));
    int foods = 0;
    for (const charts::CategoryAmount& amount : amounts)
        foods += amount.category.compare(QStringLiteral("food"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(foods, 1);
}

TEST(ChartTexts, SharesAreRoundedToTenthsWithTheSeparator)
{
    EXPECT_EQ(charts::shareText(Money::fromCents(1), Money::fromCents(3), QChar(',')), "33,3%");
    EXPECT_EQ(charts::shareText(Money::fromCents(2), Money::fromCents(3), QChar('.')), "66.7%");
    EXPECT_EQ(charts::shareText(Money::fromCents(1), Money::fromCents(2000), QChar('.')), "0.1%"); // 0.05 up
    EXPECT_EQ(charts::shareText(Money::fromCents(5), Money::fromCents(5), QChar('.')), "100.0%");
    EXPECT_EQ(charts::shareText(Money::fromCents(5), Money(), QChar('.')), "");
}

// Month by month: realised as the follow-up adds it, planned from the
// month's snapshot (all rows for all categories, the first row of one).
TEST_F(ChartsTest, MonthsPlanAndSpendAsTheFollowUpReadsThem)
{
    addSnapshot(QStringLiteral("food"), 2026, QStringLiteral("FEBRUARY"), 3000000);
    addSnapshot(QStringLiteral("Food"), 2026, QStringLiteral("february"), 100); // a second row: not read for Food
    addSnapshot(QStringLiteral("Category 01"), 2026, QStringLiteral("FEBRUARY"), 250000);
    addSnapshot(QStringLiteral("Category 01"), 2025, QStringLiteral("APRIL"), std::nullopt);
    addSnapshot(QStringLiteral("Category 01"), 2024, QStringLiteral("APRIL"), 999); // outside the months
    const std::vector<budget::MonthYear> months = charts::lastTwelveMonths(QDate(2026, 3, 15));
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), (budget::MonthYear{4, 2025}));
    EXPECT_EQ(months.back(), (budget::MonthYear{3, 2026}));

    const auto all = charts::plannedAgainstRealised(db(), months, std::nullopt);
    const auto food = charts::plannedAgainstRealised(db(), months, QStringLiteral("FOOD"));
    const auto first = charts::plannedAgainstRealised(db(), months, QStringLiteral("Category 01"));
    for (std::size_t k = 0; k < 12; ++k) {
        const QDate start(months[k].year, months[k].month, 1);
        const DateRange month{start, start.addMonths(1).addDays(-1)};
        SCOPED_TRACE(start.toString().toStdString());
        EXPECT_EQ(all[k].realised, plainSum(month));
        EXPECT_EQ(food[k].realised, plainSum(month, {QStringLiteral("Food")}));
        EXPECT_EQ(first[k].realised, plainSum(month, {QStringLiteral("Category 01")}));
    }
    EXPECT_EQ(all[10].planned, Money::fromUnits(3000000 + 100 + 250000));
    EXPECT_EQ(all[9].planned, Money()); // no snapshot: zero, as the follow-up's total
    EXPECT_EQ(food[10].planned, Money::fromUnits(3000000));
    EXPECT_EQ(food[9].planned, std::nullopt);
    EXPECT_EQ(first[10].planned, Money::fromUnits(250000));
    EXPECT_EQ(first[0].planned, std::nullopt); // a row without an amount plans nothing

    const budget::SearchStatistics found = budget::searchStatistics(db(), charts::expensesOf(months[10], QStringLiteral("food")));
    EXPECT_EQ(found.total, food[10].realised);
}

TEST_F(ChartsTest, IncomeAgainstExpensesByMonthWithTheDifference)
{
    addIncome(QStringLiteral("2026-01-05"), 40000000);
    addIncome(QStringLiteral("2026-01-31"), 1);
    addIncome(QStringLiteral("2025-12-31"), 5);
    const auto months = charts::incomeAgainstExpenses(db(), charts::monthsOfYear(2026));
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0].income, Money::fromUnits(40000001));
    EXPECT_EQ(months[0].expenses, plainSum({QDate(2026, 1, 1), QDate(2026, 1, 31)}));
    EXPECT_EQ(months[0].difference(), months[0].income - months[0].expenses);
    EXPECT_EQ(months[1].income, Money());
    EXPECT_EQ(months[4].expenses, Money());
    const charts::ViewContent view = charts::cashView(months, QChar(','));
    EXPECT_EQ(view.table.rows[1][3], (-months[1].expenses).toDisplayText(QChar(',')));
    EXPECT_TRUE(view.chart.lastSeriesIsLine);
}

// A budget made by another tool (no collation of the program's own, no
// indexes): the same groups, letter case aside, in the category's spelling.
TEST(ChartsOfOtherTools, SpellingsOfOneCategoryAreOneBarThere)
{
    testing_support::TempAppDir appDir;
    platform::Session session;
    testing_support::openStoredFormBudget(
        session, appDir.file(QStringLiteral("other.bgd")),
        "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Épicerie');"
        "INSERT INTO \"Dépenses\" VALUES ('épicerie', '2026-03-02', 12345, 'Cash', NULL, NULL, NULL);"
        "INSERT INTO \"Dépenses\" VALUES ('ÉPICERIE', '2026-03-03', 1, 'Cash', NULL, NULL, NULL);"
        "INSERT INTO \"Dépenses\" VALUES ('Rent', '2026-03-04', 5000000, 'Cash', NULL, NULL, NULL);"
        "INSERT INTO \"Dépenses\" VALUES ('rent', '2026-04-01', 7, 'Cash', NULL, NULL, NULL);");
    const charts::DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const std::vector<charts::CategoryAmount> amounts = charts::spendingByCategory(session.db, march);
    ASSERT_EQ(amounts.size(), 2u);
    EXPECT_EQ(amounts[0].category, "Rent");
    EXPECT_EQ(amounts[0].amount, Money::fromUnits(5000000));
    EXPECT_EQ(amounts[1].category, "Épicerie");
    EXPECT_EQ(amounts[1].amount, Money::fromUnits(12346));
    EXPECT_EQ(budget::searchStatistics(session.db, charts::expensesOf(march, {amounts[1].category})).total,
              amounts[1].amount);
    const auto months = charts::plannedAgainstRealised(session.db, {{3, 2026}, {4, 2026}}, QStringLiteral("RENT"));
    EXPECT_EQ(months[0].realised, Money::fromUnits(5000000));
    EXPECT_EQ(months[1].realised, Money::fromUnits(7));
}

// Expenses without a category (stored by another tool) make a bar of their
// own, found by its drill-down, so that the bars still add up to every
// expense of the period: through the category index of the program's own
// budgets, and without it.
TEST_F(ChartsTest, ExpensesWithoutCategoryHaveABarOfTheirOwn)
{
    const DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const auto check = [&](const char* form) {
        SCOPED_TRACE(form);
        const std::vector<charts::CategoryBar> bars = charts::topCategories(charts::spendingByCategory(db(), march));
        Money sum;
        int uncategorised = 0;
        for (const charts::CategoryBar& bar : bars) {
            sum += bar.amount;
            const budget::ExpenseQuery query = charts::expensesOf(march, bar.categories, bar.withoutCategory);
            EXPECT_EQ(budget::searchStatistics(db(), query).total, bar.amount) << bar.label.toStdString();
            if (bar.withoutCategory && !bar.isOther) {
                ++uncategorised;
                EXPECT_EQ(bar.label, charts::NoCategoryLabel);
                EXPECT_EQ(bar.amount, Money::fromUnits(40000003));
            }
        }
        EXPECT_EQ(uncategorised, 1);
        EXPECT_EQ(sum, budget::searchStatistics(db(), charts::expensesOf(march, {})).total);
    };
    db().exec(QStringLiteral("INSERT INTO \"Dépenses\" VALUES (NULL, '2026-03-02', 40000000, 'Cash', NULL, NULL, NULL),"
                             " (NULL, '2026-03-31', 3, 'Cash', NULL, NULL, NULL),"
                             " (NULL, '2026-04-01', 99, 'Cash', NULL, NULL, NULL)"));
    check("with the program's indexes");
    db().exec(QStringLiteral("DROP INDEX \"Dépenses Catégorie\""));
    check("without them");
}

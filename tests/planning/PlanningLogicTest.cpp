#include "PlanningFixtures.h"

#include "budget/BudgetFile.h"
#include "budget/Planning.h"
#include "planning/PlanningLogic.h"

using budget::Money;
using budget::MonthYear;
using planning::Direction;
using planning::SpendingPlan;

namespace {

constexpr Direction Inf = Direction::Inferior;
constexpr Direction High = Direction::Higher;

} // namespace

TEST(SpendingPlan, ValidationOfPercentagesAndDirections)
{
    struct Case { int w; Direction wd; int e; Direction ed; bool accepted; };
    const Case cases[] = {
        // Both "Inferior": the exceeded amount must be lowered less.
        {30, Inf, 30, Inf, false}, {50, Inf, 20, Inf, true}, {20, Inf, 50, Inf, false},
        {100, Inf, 0, Inf, true}, {0, Inf, 0, Inf, false},
        // Both "Higher": the exceeded amount must be raised more.
        {30, High, 30, High, false}, {20, High, 50, High, true}, {50, High, 20, High, false},
        {0, High, 100, High, true}, {100, High, 100, High, false},
        // Warning "Inferior", exceeded "Higher": always.
        {0, Inf, 0, High, true}, {30, Inf, 0, High, true}, {100, Inf, 100, High, true},
        // Warning "Higher", exceeded "Inferior": never.
        {0, High, 0, Inf, false}, {10, High, 90, Inf, false}, {100, High, 100, Inf, false},
        // Out of range.
        {101, Inf, 0, High, false}, {30, Inf, -1, High, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planning::spendingPlanAccepted({c.w, c.wd, c.e, c.ed}), c.accepted)
            << c.w << (c.wd == Inf ? " Inferior / " : " Higher / ") << c.e << (c.ed == Inf ? " Inferior" : " Higher");
}

TEST(SpendingPlan, AmountsPlannedFromAMonthsTotal)
{
    struct Case { std::optional<const char*> total; SpendingPlan plan; const char* warning; const char* exceeded; };
    const SpendingPlan defaults;
    const Case cases[] = {
        {"200", defaults, "140", "200"},
        {std::nullopt, defaults, "0", "0"},             // no expense in the month
        {"0", defaults, "0", "0"},                      // expenses that cancel out: equal products, no warning
        {"200", {100, Inf, 0, High}, "0", "200"},       // 100 % lower: the warning is off
        {"200", {50, Inf, 20, Inf}, "100", "160"},
        {"200", {10, High, 25, High}, "220", "250"},
        {"33.33", {30, Inf, 15, High}, "23.33", "38.33"}, // 23.331 and 38.3295
        // Halves go away from zero, as everywhere amounts are rounded to the cent.
        {"0.05", {30, Inf, 0, High}, "0.04", "0.05"},   // 0.035
        {"0.15", {30, Inf, 0, High}, "0.11", "0.15"},   // 0.105
        {"0.25", {10, High, 90, High}, "0.28", "0.48"}, // 0.275 and 0.475
        {"-0.15", {30, Inf, 0, High}, "-0.11", "-0.15"}, // -0.105
        // Products that round to the same cent leave no warning.
        {"0.01", {30, Inf, 0, High}, "0", "0.01"},
        {"-10", defaults, "-7", "-10"},
    };
    for (const Case& c : cases) {
        const std::optional<Money> total = c.total ? std::optional<Money>(Money::parse(*c.total).value()) : std::nullopt;
        const planning::PlannedAmounts planned = planning::plannedFromSpending(total, c.plan);
        EXPECT_EQ(planned.warning, Money::parse(c.warning).value()) << c.total.value_or("none");
        EXPECT_EQ(planned.exceeded, Money::parse(c.exceeded).value()) << c.total.value_or("none");
    }
}

TEST(SpendingPlan, AProductOutOfRangeIsRefused)
{
    EXPECT_THROW(planning::adjustedAmount(Money::fromUnits(std::numeric_limits<std::int64_t>::max() / 2), 100,
                                          Direction::Higher),
                 std::overflow_error);
}

TEST(MonthItems, ReadBackAsTheyAreWritten)
{
    EXPECT_EQ(planning::monthItem({8, 1998}), "AUGUST 1998");
    EXPECT_EQ(planning::monthItem({9, 2026}), "SEPTEMBER 2026");
    struct Case { const char* item; int month; int year; };
    const Case cases[] = {
        {"JANUARY 1998", 1, 1998}, {"DECEMBER 2025", 12, 2025}, {"SEPTEMBER 2026", 9, 2026},
        {"JANVIER 1998", 0, 0}, {"AUGUST 98", 0, 0}, {"AUGUST1998", 0, 0}, {"", 0, 0}, {"AUGUST 19x8", 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<MonthYear> month = planning::monthOfItem(QString::fromLatin1(c.item));
        EXPECT_EQ(month.value_or(MonthYear{}), (MonthYear{c.month, c.year})) << c.item;
    }
}

class PlanningCommandsTest : public PlanningTest {};

TEST_F(PlanningCommandsTest, SnapshotTakenTwiceKeepsOneRowPerCategoryWithTheLatestValues)
{
    addCategory("Food", "80", "100");
    addCategory("Auto", "", "50");
    addCategory("", "1", "1"); // a category without a name cannot be recorded: the others still are
    planning::SnapshotPlanning(db(), "MARCH", 2026);
    exec("UPDATE \"Type de dépenses\" SET MontMaxMois = 1200000 WHERE \"Type dépenses\" = 'Food'");
    planning::SnapshotPlanning(db(), "MARCH", 2026);
    EXPECT_EQ(snapshot("MARCH", 2026), (QStringList{"Auto|-|500000", "Food|800000|1200000"}));
    EXPECT_EQ(workspace.count("discardFollowUp"), 2);

    // An erased category leaves this month's snapshot and stays in earlier months'.
    addSnapshot("Food", "FEBRUARY", 2026, "70", "90");
    // Rows of the month written by another program in other letters are replaced too.
    addSnapshot("Auto", "march", 2026, "1", "2");
    exec("DELETE FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Food'");
    planning::SnapshotPlanning(db(), "MARCH", 2026);
    EXPECT_EQ(rows("SELECT \"Type dépenses\", Mois FROM Suivi WHERE \"Année\" = 2026 ORDER BY Mois"),
              (QStringList{"Food|FEBRUARY", "Auto|MARCH"}));
    EXPECT_THROW(planning::SnapshotPlanning(db(), "MARS", 2026), budget::DbError);
}

TEST_F(PlanningCommandsTest, CopyFromASnapshotTakenAtOpening)
{
    addCategory("Food", "80", "100");
    addCategory("Auto", "20", "30");
    addCategory("Gifts", "5", "10"); // no row in that month: keeps its amounts
    // Null warning, exceeded 0; taken as a budget opens, before any view follows it.
    testing_support::quietly(db(), [&] { budget::EnsureMonthFollowUp(db(), "JANUARY", 2026); });
    exec("DELETE FROM Suivi WHERE \"Type dépenses\" = 'Gifts'");
    addSnapshot("Gone", "JANUARY", 2026, "1", "2");        // a category that no longer exists
    exec("UPDATE Suivi SET MontMaxMois = 70000 WHERE \"Type dépenses\" = 'Auto'");

    planning::CopyPlanning(db(), {1, 2026}, {3, 2026});
    EXPECT_EQ(planning(), (QStringList{"Auto|-|70000", "Food|-|0", "Gifts|50000|100000"}));
    EXPECT_EQ(snapshot("MARCH", 2026), (QStringList{"Auto|-|70000", "Food|-|0", "Gifts|50000|100000"}));
    EXPECT_EQ(rows("SELECT count(*) FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Gone'"), QStringList{"0"});
    EXPECT_EQ(workspace.count("discardFollowUp"), 1);
}

TEST_F(PlanningCommandsTest, PlanFromTheExpensesOfAMonth)
{
    addCategory("Food", "1", "2");
    addCategory("Auto", "3", "4");
    addCategory("Gifts", "5", "6");
    exec("UPDATE \"Type de dépenses\" SET MessAveMois = 'Mind the food' WHERE \"Type dépenses\" = 'Food'");
    addExpense("Food", QDate(2026, 1, 1), "120");
    addExpense("Food", QDate(2026, 1, 31), "80");
    addExpense("food", QDate(2026, 1, 15), "0.01");  // the name in other letters is the same category
    addExpense("Food", QDate(2026, 2, 1), "1000");   // the next month
    addExpense("Food", QDate(2025, 12, 31), "1000"); // the month before
    addExpense("Auto", QDate(2026, 1, 10), "50");
    addExpense("Auto", QDate(2026, 1, 11), "-50");   // cancels out

    planning::PlanFromExpenses(db(), SpendingPlan{}, {1, 2026}, {3, 2026});
    // Food: 200.01 gives 140.007 and 200.01; Auto: 0 and 0; Gifts: no expense.
    EXPECT_EQ(planning(), (QStringList{"Auto|0|0", "Food|1400100|2000100", "Gifts|0|0"}));
    EXPECT_EQ(snapshot("MARCH", 2026), planning());
    EXPECT_EQ(rows("SELECT MessAveMois, MessMaxMois FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Food'"),
              QStringList{"Mind the food|Your limit as been reached."});
    EXPECT_EQ(workspace.count("discardFollowUp"), 1);
}

// A budget as plain sqlite3 writes it: its name fields compare bytes, yet
// names that differ only in letter case are one category.
TEST_F(PlanningCommandsTest, PlainStoredFormsCompareNamesWithoutLetterCase)
{
    testing_support::openStoredFormBudget(
        session, appDir.file(QStringLiteral("plain.bgd")),
        "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois) VALUES ('Food', 0, 1000000);"
        "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
        "('Food', '2026-01-05', 1000000, 'Cash'), ('food', '2026-01-05', 12300, 'Cash');"
        "INSERT INTO Suivi VALUES ('FOOD', 2026, 'FEBRUARY', 10000, 20000);");
    planning::PlanFromExpenses(db(), SpendingPlan{}, {1, 2026}, {3, 2026});
    EXPECT_EQ(planning(), QStringList{"Food|708600|1012300"});
    planning::CopyPlanning(db(), {2, 2026}, {3, 2026});
    EXPECT_EQ(planning(), QStringList{"Food|10000|20000"});
}

TEST_F(PlanningCommandsTest, AFailingCommandChangesNothing)
{
    addCategory("Food", "1", "2");
    addCategory("Zoo", "3", "4");
    addSnapshot("Food", "JANUARY", 2026, "10", "20");
    addSnapshot("Zoo", "MARCH", 2026, "3", "4");
    addExpense("Food", QDate(2026, 1, 5), "100");
    // A total whose raised amount is out of range, after Food was planned.
    addExpense("Zoo", QDate(2026, 1, 5), "900000000000000");
    const QStringList before = planning();
    const QStringList snapshotBefore = snapshot("MARCH", 2026);
    EXPECT_THROW(planning::PlanFromExpenses(db(), {0, Inf, 100, High}, {1, 2026}, {3, 2026}),
                 std::overflow_error);
    EXPECT_EQ(planning(), before);

    // A read-only budget refuses every command.
    makeReadOnly();
    EXPECT_THROW(planning::PlanFromExpenses(db(), SpendingPlan{}, {1, 2026}, {3, 2026}), budget::DbError);
    EXPECT_THROW(planning::CopyPlanning(db(), {1, 2026}, {3, 2026}), budget::DbError);
    EXPECT_THROW(planning::SnapshotPlanning(db(), "MARCH", 2026), budget::DbError);
    EXPECT_THROW(planning::savePlanning(db(), {"Food", money("1"), money("2"), {}, {}}, {3, 2026}),
                 budget::DbError);
    EXPECT_EQ(planning(), before);
    EXPECT_EQ(snapshot("MARCH", 2026), snapshotBefore);
    EXPECT_EQ(workspace.count("discardFollowUp"), 0);
}

TEST_F(PlanningCommandsTest, ASnapshotRefusedAfterThePlanningWasWrittenUndoesIt)
{
    addCategory("Food", "1", "2");
    addSnapshot("Food", "JANUARY", 2026, "10", "20");
    // A follow-up table that refuses the current month's rows.
    exec("CREATE TABLE Refusing (\"Type dépenses\" TEXT, \"Année\" INTEGER, Mois TEXT CHECK(Mois <> 'MARCH'), "
         "MontAveMois INTEGER, MontMaxMois INTEGER)");
    exec("INSERT INTO Refusing SELECT * FROM Suivi");
    exec("DROP TABLE Suivi");
    exec("ALTER TABLE Refusing RENAME TO Suivi");
    addExpense("Food", QDate(2026, 1, 5), "100");

    EXPECT_THROW(planning::CopyPlanning(db(), {1, 2026}, {3, 2026}), budget::DbError);
    EXPECT_THROW(planning::PlanFromExpenses(db(), SpendingPlan{}, {1, 2026}, {3, 2026}), budget::DbError);
    EXPECT_THROW(planning::savePlanning(db(), {"Food", money("5"), money("6"), {}, {}}, {3, 2026}),
                 budget::DbError);
    EXPECT_EQ(planning(), QStringList{"Food|10000|20000"});
    EXPECT_EQ(workspace.count("discardFollowUp"), 0);
}

TEST_F(PlanningCommandsTest, ASaveWritesOnlyTheNamedCategory)
{
    addCategory("Food", "1", "2");
    addCategory("Auto", "3", "4");
    const budget::PlanningRow food{"food", money("10"), money("20"), QString("w"), std::nullopt};
    EXPECT_TRUE(planning::savePlanning(db(), food, {3, 2026}));
    EXPECT_EQ(planning(), (QStringList{"Auto|30000|40000", "Food|100000|200000"}));
    EXPECT_EQ(rows("SELECT \"Type dépenses\", MessAveMois, MessMaxMois FROM \"Type de dépenses\" "
                   "WHERE MessAveMois = 'w'"),
              QStringList{"Food|w|-"});
    EXPECT_EQ(snapshot("MARCH", 2026), planning());

    // Renamed or erased meanwhile: nothing is written, not even the snapshot.
    exec("DELETE FROM Suivi");
    EXPECT_FALSE(planning::savePlanning(db(), {"Groceries", money("1"), money("1"), {}, {}}, {3, 2026}));
    EXPECT_EQ(planning(), (QStringList{"Auto|30000|40000", "Food|100000|200000"}));
    EXPECT_TRUE(snapshot("MARCH", 2026).isEmpty());
}

TEST_F(PlanningCommandsTest, MonthListsNewestFirst)
{
    addCategory("Food");
    addSnapshot("Food", "AUGUST", 1998, "", "0");
    addSnapshot("Food", "DECEMBER", 1997, "", "0");
    addSnapshot("Food", "JANUARY", 1998, "", "0");
    addSnapshot("Other", "january", 1998, "", "0"); // the same month in other letters
    addSnapshot("Food", "MARS", 1998, "", "0");     // not a month of the program
    EXPECT_EQ(budget::snapshotMonths(db()), (std::vector<MonthYear>{{8, 1998}, {1, 1998}, {12, 1997}}));

    EXPECT_TRUE(budget::expenseMonths(db()).empty());
    for (const QDate day : {QDate(1998, 8, 31), QDate(1998, 8, 1), QDate(1997, 12, 31), QDate(1998, 1, 15),
                            QDate(2026, 3, 15), QDate(1998, 2, 1)})
        addExpense("Food", day, "1");
    const std::vector<MonthYear> expected{{3, 2026}, {8, 1998}, {2, 1998}, {1, 1998}, {12, 1997}};
    EXPECT_EQ(budget::expenseMonths(db()), expected);
    // Budgets made elsewhere without the date index are read in one pass, to the same list.
    exec("DROP INDEX \"Dépenses DateAchat\"");
    EXPECT_EQ(budget::expenseMonths(db()), expected);
}

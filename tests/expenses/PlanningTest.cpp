/*
 * Tests the planning check for a category. planningVerdict places a total against a warning amount
 * and an exceeded amount. planningMessage sums the category's expenses from the start of the
 * clock's month up to its day and builds the heading and amount texts. CheckPlanning shows those
 * texts in a modal Message window, or reports a failure in an Information dialog. Judging by which
 * expenses count, the fixture's clock day is 15 March 2026: an expense on the 15th is counted and
 * one on the 16th is not.
 */
#include "ExpenseFixtures.h"

#include "expenses/Message.h"
#include "expenses/PlanningCheck.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using budget::Money;
using expenses::PlanningVerdict;

TEST(PlanningVerdict, Table)
{
    struct Case { const char* total; const char* warning; const char* exceeded; PlanningVerdict verdict; };
    // Above exceeded gives Exceeded, above warning up to exceeded gives Warning, anything else
    // gives None. The comparisons are strict: with 80/100, a total of 80 is None and 100 is
    // Warning. An exceeded amount of zero gives None for any total. A warning of zero gives no
    // warning band at all, so 60 against 0/100 is None.
    const Case cases[] = {
        {"80", "80", "100", PlanningVerdict::None},
        {"80.01", "80", "100", PlanningVerdict::Warning},
        {"100", "80", "100", PlanningVerdict::Warning},
        {"100.01", "80", "100", PlanningVerdict::Exceeded},
        {"79.99", "80", "100", PlanningVerdict::None},
        {"5", "0", "0", PlanningVerdict::None},
        {"0", "0", "0", PlanningVerdict::None},
        {"5", "3", "0", PlanningVerdict::None},      // exceeded zero: above it nothing at all
        {"101", "0", "100", PlanningVerdict::Exceeded},
        {"60", "0", "100", PlanningVerdict::None},
    };
    // value() throws if a text does not parse, so every table entry must be a valid amount.
    for (const Case& c : cases)
        EXPECT_EQ(expenses::planningVerdict(Money::parse(c.total).value(), Money::parse(c.warning).value(),
                                            Money::parse(c.exceeded).value()),
                  c.verdict)
            << c.total << " / " << c.warning << " / " << c.exceeded;
}

class PlanningCheckTest : public BudgetTest {
protected:
    // Food's warning amount is 80 and its exceeded amount is 100.
    PlanningCheckTest() { addCategory("Food", "80", "100"); }
    // The '.' is the decimal separator used to format the amounts in the messages.
    std::optional<expenses::PlanningMessage> check() { return expenses::planningMessage(db(), "Food", clock.day, '.'); }
};

TEST_F(PlanningCheckTest, SumsTheCurrentMonthUpToToday)
{
    // With the two expenses below, 50 + 30.01 = 80.01, which is just above the warning amount of
    // 80.
    addExpense("Food", QDate(2026, 3, 1), "50");
    addExpense("Food", QDate(2026, 3, 15), "30.01");
    addExpense("Food", QDate(2026, 3, 16), "500"); // later this month: not counted
    addExpense("Food", QDate(2026, 2, 28), "500"); // an earlier month
    addExpense("Other", QDate(2026, 3, 2), "500");
    const std::optional<expenses::PlanningMessage> shown = check();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->verdict, PlanningVerdict::Warning);
    EXPECT_EQ(shown->heading, "Warning : Food");
    EXPECT_EQ(shown->message, "Warning.");
    EXPECT_EQ(shown->planned, "Amount planned for the current category : 80.00$");
    EXPECT_EQ(shown->realised, "Amount realised for the current category : 80.01$");

    // This makes 100.01, which is above 100, so the verdict turns Exceeded and the planned text
    // switches to the exceeded amount.
    addExpense("Food", QDate(2026, 3, 14), "20");
    EXPECT_EQ(check()->verdict, PlanningVerdict::Exceeded);
    EXPECT_EQ(check()->heading, "Exceeded : Food");
    EXPECT_EQ(check()->message, "Your limit as been reached.");
    EXPECT_EQ(check()->planned, "Amount planned for the current category : 100.00$");
}

// A budget as plain sqlite3 writes it: its name fields compare bytes, yet
// an expense of "food" counts for Food.
TEST_F(PlanningCheckTest, PlainStoredFormsCountTheCategoryInAnyLetterCase)
{
    // Stored amounts are in ten-thousandths: 1000000 + 12300 + 100 = 1012400, shown as 101.24.
    // That is above the exceeded amount of 1000000, which reads as 100.00.
    testing_support::openStoredFormBudget(
        session, appDir.file(QStringLiteral("plain.bgd")),
        "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois) VALUES ('Food', 0, 1000000);"
        "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
        "('Food', '2026-03-01', 1000000, 'Cash'), ('food', '2026-03-05', 12300, 'Cash'), "
        "('Food', '2026-03-15', 100, 'Cash');");
    // Both spellings find the Food row and count all three expenses, the lower-case "food" one
    // included.
    for (const char* category : {"Food", "FOOD"}) {
        const std::optional<expenses::PlanningMessage> shown =
            expenses::planningMessage(db(), QString::fromLatin1(category), clock.day, '.');
        ASSERT_TRUE(shown.has_value()) << category;
        EXPECT_EQ(shown->verdict, PlanningVerdict::Exceeded);
        EXPECT_EQ(shown->realised, "Amount realised for the current category : 101.24$");
    }
}

TEST_F(PlanningCheckTest, NoExpenseThisMonthGivesNothing)
{
    // Neither expense falls between the start of March and today, so no message is returned.
    addExpense("Food", QDate(2026, 2, 10), "500");
    addExpense("Food", QDate(2026, 3, 20), "500");
    EXPECT_FALSE(check().has_value());
}

TEST_F(PlanningCheckTest, NullPlanningCountsAsNothingPlanned)
{
    // NULL amounts read as zero. An exceeded amount of zero yields None even for 500, so nothing
    // is shown.
    exec("UPDATE \"Type de dépenses\" SET MontAveMois = NULL, MontMaxMois = NULL");
    addExpense("Food", QDate(2026, 3, 10), "500");
    EXPECT_FALSE(check().has_value());
}

TEST_F(PlanningCheckTest, MessageWindowBeepsOnceAndShowsTheCategorysMessage)
{
    // A stored category message replaces the default text shown in Text1.
    exec("UPDATE \"Type de dépenses\" SET MessMaxMois = 'Stop buying food!'");
    addExpense("Food", QDate(2026, 3, 10), "150.5");
    QStringList seen;
    // Takes the user's place: it reads the window's texts, clicks Dismiss and returns the dialog's
    // result.
    dialogs.modalHandlers.push_back([&seen](QDialog& window) {
        seen << window.windowTitle() << window.findChild<QLabel*>("Label1")->text()
             << window.findChild<QPlainTextEdit*>("Text1")->toPlainText()
             << window.findChild<QLabel*>("Label2_0")->text() << window.findChild<QLabel*>("Label2_1")->text();
        EXPECT_TRUE(window.findChild<QPlainTextEdit*>("Text1")->isReadOnly());
        auto* dismiss = window.findChild<QPushButton*>("Command1");
        EXPECT_EQ(dismiss->text(), "Dismiss");
        QTest::mouseClick(dismiss, Qt::LeftButton);
        return window.result();
    });
    expenses::CheckPlanning(db(), "Food", '.', nullptr);
    EXPECT_EQ(dialogs.modalWindows, QStringList{"Message"});
    EXPECT_EQ(dialogs.beeps, 1);
    // 150.50 is above the exceeded amount of 100, so the heading reads Exceeded and the planned
    // amount is 100.00.
    EXPECT_EQ(seen, (QStringList{"Important message", "Exceeded : Food", "Stop buying food!",
                                 "Amount planned for the current category : 100.00$",
                                 "Amount realised for the current category : 150.50$"}));
}

TEST_F(PlanningCheckTest, FailureIsShownAndEndsTheCheck)
{
    // With the table gone the check's query fails. The error goes to an Information dialog whose
    // text names the table, and no Message window opens.
    exec("DROP TABLE \"Type de dépenses\"");
    addExpense("Food", QDate(2026, 3, 10), "500");
    expenses::CheckPlanning(db(), "Food", '.', nullptr);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_TRUE(dialogs.last()->text.contains("Type de dépenses")) << dialogs.last()->text.toStdString();
    EXPECT_TRUE(dialogs.modalWindows.isEmpty());
}

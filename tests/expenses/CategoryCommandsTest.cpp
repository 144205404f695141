/*
 * Checks the rules that both the category command and the payment-mode command apply to a typed
 * name, against the empty budget of BudgetTest. It covers the apostrophe test on its own, the
 * outcome each kind of answer gets, and the rows that successful additions leave. It also checks
 * the notice text, icon and title built from each outcome, and that a database that refuses writes
 * is reported as Failed with its error text.
 */
#include "ExpenseFixtures.h"

#include "budget/NameRules.h"
#include "expenses/CategoryCommands.h"

using expenses::NameOutcome;

TEST(NameRules, AnApostropheAnywhereInTheText)
{
    // The empty string holds no apostrophe, so it is not reported as one.
    EXPECT_FALSE(budget::holdsApostrophe(""));
    EXPECT_FALSE(budget::holdsApostrophe("Groceries"));
    EXPECT_FALSE(budget::holdsApostrophe(QStringLiteral("l\u2019eau"))); // a typographic apostrophe is not code 39
    for (const char* text : {"'", "l'eau", "Food'", "'Food"})
        EXPECT_TRUE(budget::holdsApostrophe(text)) << text;
}

class CategoryCommandsTest : public BudgetTest {};

TEST_F(CategoryCommandsTest, AddingANameChecksItFirst)
{
    // Each answer goes to both commands; the two outcome columns say what each command must return
    // for it.
    struct Case { QString answer; NameOutcome category; NameOutcome mode; };
    // Order matters: "CASH" and "ÉPICERIE" come before "Cash" and "épicerie", so the later ones
    // are duplicates by a case-blind comparison that also folds accented capitals. The NUL
    // followed by 300 letters is reported as a control character, not as too long.
    const Case cases[] = {
        {"", NameOutcome::Cancelled, NameOutcome::Cancelled},
        {QString(50, 'x'), NameOutcome::Added, NameOutcome::Added},
        {QString(51, 'y'), NameOutcome::TooLong, NameOutcome::TooLong},
        {"Chez l'épicier", NameOutcome::Apostrophe, NameOutcome::Apostrophe},
        {"CASH", NameOutcome::Added, NameOutcome::Added},
        {"Cash", NameOutcome::Duplicate, NameOutcome::Duplicate},
        {"ÉPICERIE", NameOutcome::Added, NameOutcome::Added},
        {"épicerie", NameOutcome::Duplicate, NameOutcome::Duplicate},
        // The file counts characters: 25 emoji are 50 of them, not 100.
        {QString::fromUcs4(std::u32string(25, U'\U0001F600').c_str(), 25),
         NameOutcome::Added, NameOutcome::Added},
        {QString::fromUcs4(std::u32string(51, U'\U0001F600').c_str(), 51), NameOutcome::TooLong, NameOutcome::TooLong},
        {QString(QChar(0)) + QString(300, 'z'), NameOutcome::ControlCharacter, NameOutcome::ControlCharacter},
        {"Line\nbreak", NameOutcome::ControlCharacter, NameOutcome::ControlCharacter},
        {"Tab\there", NameOutcome::ControlCharacter, NameOutcome::ControlCharacter},
    };
    // The same sequence reaches both tables, so each ends with the same additions.
    for (const Case& c : cases) {
        EXPECT_EQ(expenses::addCategoryNamed(db(), c.answer).outcome, c.category) << c.answer.toStdString();
        EXPECT_EQ(expenses::addModeNamed(db(), c.answer).outcome, c.mode) << c.answer.toStdString();
    }
    // Four answers are added to each table: the 50 x's, CASH, ÉPICERIE and the 25 faces; no
    // refused answer leaves a row.
    EXPECT_EQ(count("SELECT count(*) FROM Mode"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM \"Type de dépenses\""), 4);
    // The lookup by 'cash' reaches the row added as CASH, and a new category carries this notice
    // text.
    EXPECT_EQ(value("SELECT MessMaxMois FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'cash'"),
              "Your limit as been reached.");
    // The new category's two monthly amounts add up to 0.
    EXPECT_EQ(count("SELECT MontAveMois + MontMaxMois FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'cash'"), 0);
}

TEST_F(CategoryCommandsTest, Notices)
{
    using platform::MessageIcon;
    // Both helpers pass the same failure text, which shows only for Failed.
    const auto category = [](NameOutcome outcome) { return expenses::categoryNotice({outcome, "disk full"}); };
    const auto mode = [](NameOutcome outcome) { return expenses::modeNotice({outcome, "disk full"}); };
    // Added and Cancelled produce no notice at all.
    EXPECT_FALSE(category(NameOutcome::Added).has_value());
    EXPECT_FALSE(mode(NameOutcome::Cancelled).has_value());
    EXPECT_EQ(category(NameOutcome::TooLong)->text, "Your new category is too long.");
    EXPECT_EQ(category(NameOutcome::TooLong)->icon, MessageIcon::Error);
    EXPECT_EQ(mode(NameOutcome::TooLong)->text, "Your new payment mode is too long.");
    // The two commands differ here: a too-long category uses the Error icon, a too-long mode uses
    // Information.
    EXPECT_EQ(mode(NameOutcome::TooLong)->icon, MessageIcon::Information);
    EXPECT_EQ(category(NameOutcome::Apostrophe)->text, "You cannot put of an apostrophe in your category.");
    EXPECT_EQ(mode(NameOutcome::Apostrophe)->text, "You cannot put of an apostrophe in your payment mode.");
    EXPECT_EQ(category(NameOutcome::Duplicate)->text, "You cannot add the same category twice.");
    EXPECT_EQ(mode(NameOutcome::Duplicate)->text, "You cannot add the same payment mode twice.");
    // For Failed, the failure text becomes the notice text as it stands.
    EXPECT_EQ(mode(NameOutcome::Failed)->text, "disk full");
    for (NameOutcome outcome : {NameOutcome::TooLong, NameOutcome::Apostrophe, NameOutcome::Duplicate}) {
        EXPECT_EQ(category(outcome)->title, "Information");
        EXPECT_EQ(mode(outcome)->title, "Information");
    }
}

TEST_F(CategoryCommandsTest, ARefusalOtherThanADuplicateIsNotCalledOne)
{
    // With query_only on, SQLite refuses the insert, so the command must report Failed with the
    // database's error text rather than mistake the refusal for a duplicate.
    db().exec("PRAGMA query_only = ON");
    const expenses::NameResult result = expenses::addCategoryNamed(db(), "Food");
    EXPECT_EQ(result.outcome, NameOutcome::Failed);
    EXPECT_FALSE(result.failure.isEmpty());
}

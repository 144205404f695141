/*
 * Tests how an expense is saved. rotateRecent keeps a category's five most recent stores.
 * checkDraft validates a draft in a fixed order, expenseFromDraft converts it, and storeExpense
 * inserts the expense and updates the category's row. Drafts use '.' as the decimal separator.
 * Stored amounts are in ten-thousandths, so "12.34" is kept as 123400.
 */
#include "ExpenseFixtures.h"

#include "budget/Categories.h"
#include "budget/Dates.h"
#include "expenses/ExpenseSaving.h"

#include <stdexcept>

using budget::RecentSlots;
using expenses::rotateRecent;

namespace {

// Slots written as "a,b,,," ; an empty place is Null.
RecentSlots slotsOf(const char* text)
{
    // Missing or empty parts stay Null, and parts past the fifth are dropped.
    const QStringList parts = QString::fromUtf8(text).split(',');
    RecentSlots result;
    for (int i = 0; i < 5; ++i)
        if (i < parts.size() && !parts[i].isEmpty())
            result[i] = parts[i];
    return result;
}

} // namespace

TEST(RecentSlots, Rotation)
{
    struct Case { const char* before; const char* used; const char* after; };
    // The used store always goes first. It is matched against the first four slots without regard
    // to letter case, accents included. A match is removed from its place, and the slots before it
    // shift down one. The used spelling replaces the old one unless the match is already first. A
    // store equal only to the fifth slot enters as new and pushes that slot out. Null slots shift
    // like any other, and an empty store changes nothing.
    const Case cases[] = {
        {",,,,", "Market", "Market,,,,"},
        {"Market,Bakery,,,", "bakery", "bakery,Market,,,"},
        {"bakery,Market,,,", "Garage", "Garage,bakery,Market,,"},
        {"Market,,,,", "MARKET", "Market,,,,"},          // already first: keeps its own capitals
        {"A,B,C,D,E", "c", "c,A,B,D,E"},
        {"A,B,C,D,E", "d", "d,A,B,C,E"},
        {"A,B,C,D,E", "e", "e,A,B,C,D"},                 // equal only to the fifth: enters as new
        {"A,B,C,D,E", "F", "F,A,B,C,D"},
        {"A,,C,,", "c", "c,A,,,"},                       // Nulls move as they are
        {"A,,C,,", "Z", "Z,A,,C,"},
        {"A,B,,,", "", "A,B,,,"},                        // no store: nothing changes
        {"Épicerie,Bar,,,", "bar", "bar,Épicerie,,,"},
        {"Bar,Épicerie,,,", "ÉPICERIE", "ÉPICERIE,Bar,,,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotateRecent(slotsOf(c.before), QString::fromUtf8(c.used)), slotsOf(c.after))
            << c.before << " + " << c.used;

    // Each new store pushes the others down one slot, so after six stores S1 has fallen off the
    // end.
    RecentSlots recent;
    for (const char* store : {"S1", "S2", "S3", "S4", "S5", "S6"})
        recent = rotateRecent(recent, store);
    EXPECT_EQ(recent, slotsOf("S6,S5,S4,S3,S2"));
}

class SavingTest : public BudgetTest {
protected:
    expenses::ExpenseDraft draft() const
    {
        // The three trailing empty fields are the optional ones: store, city and description.
        return {QStringLiteral("Food"), QStringLiteral("2026-03-10"), QStringLiteral("YYYY-MM-DD"),
                QStringLiteral("Cash"), QStringLiteral("12.34"), {}, {}, {}};
    }
};

// Each step breaks one more field. The result names the earliest failing check: category before
// mode, mode before a zero amount.
TEST_F(SavingTest, ChecksInOrder)
{
    expenses::ExpenseDraft d = draft();
    EXPECT_EQ(expenses::checkDraft(d, '.'), expenses::DraftCheck::Passed);
    d.amountText = "0.00";
    EXPECT_EQ(expenses::checkDraft(d, '.'), expenses::DraftCheck::ZeroAmount);
    d.mode.clear();
    EXPECT_EQ(expenses::checkDraft(d, '.'), expenses::DraftCheck::NoMode);
    d.category.clear();
    EXPECT_EQ(expenses::checkDraft(d, '.'), expenses::DraftCheck::NoCategory);

    // Names hold no control character; a description may hold line breaks and tabs.
    const struct {
        // A member pointer, so each case can set one field on a fresh draft.
        QString expenses::ExpenseDraft::*field;
        QString text;
        expenses::DraftCheck check;
    } texts[] = {
        {&expenses::ExpenseDraft::store, QStringLiteral("Gro\u0000cer"), expenses::DraftCheck::ControlCharacterInStore},
        {&expenses::ExpenseDraft::city, QStringLiteral("Paris\n"), expenses::DraftCheck::ControlCharacterInCity},
        {&expenses::ExpenseDraft::description, QStringLiteral("a\u001bb"),
         expenses::DraftCheck::ControlCharacterInDescription},
        {&expenses::ExpenseDraft::description, QStringLiteral("milk\n\teggs"), expenses::DraftCheck::Passed},
    };
    for (const auto& t : texts) {
        d = draft();
        d.*t.field = t.text;
        EXPECT_EQ(expenses::checkDraft(d, '.'), t.check) << t.text.toStdString();
    }

    d = draft();
    d.amountText.clear();
    // An empty amount throws instead of giving a check result.
    EXPECT_THROW(expenses::checkDraft(d, '.'), std::runtime_error);
    d = draft();
    d.dateText = "2026-13-45";
    // An impossible date is not a checkDraft result; converting the draft throws.
    EXPECT_THROW(expenses::expenseFromDraft(d, '.'), std::runtime_error);
}

TEST_F(SavingTest, StoresNullForEmptyOptionalFieldsAndReadsEveryDateFormat)
{
    addCategory("Food");
    const QDate day(2026, 3, 10);
    // One row is stored per date pattern, each with the same day written in that pattern's format.
    // The expected count of 7 is the number of patterns.
    for (const QString& pattern : budget::DateTypes()) {
        expenses::ExpenseDraft d = draft();
        d.dateFormat = pattern;
        d.dateText = budget::formatDate(day, pattern);
        ASSERT_TRUE(expenses::storeExpense(db(), d, '.')) << pattern.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM \"Dépenses\" WHERE DateAchat = '2026-03-10' AND Montant = 123400 "
                    "AND Description IS NULL AND Commerce IS NULL AND Ville IS NULL"),
              7);
}

TEST_F(SavingTest, CategoryWithoutRowStoresOnlyTheExpense)
{
    expenses::ExpenseDraft d = draft();
    d.store = "Market";
    // False because no category row exists. The expense is still inserted, and no category row is
    // created.
    EXPECT_FALSE(expenses::storeExpense(db(), d, '.'));
    EXPECT_EQ(value("SELECT Commerce FROM \"Dépenses\""), "Market");
    EXPECT_EQ(count("SELECT count(*) FROM \"Type de dépenses\""), 0);
}

TEST_F(SavingTest, NamesWithApostrophesAreBound)
{
    addCategory("Chez l'épicier");
    expenses::ExpenseDraft d = draft();
    // The category matches the stored row even in different letter case. The apostrophes in every
    // name are bound, not pasted into the SQL.
    d.category = "chez l'ÉPICIER";
    d.store = "O'Brien's";
    d.mode = "Carte d'achat";
    ASSERT_TRUE(expenses::storeExpense(db(), d, '.'));
    const std::optional<budget::CategoryRow> row = budget::findCategory(db(), "Chez l'épicier");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->stores[0], "O'Brien's");
    EXPECT_EQ(row->lastMode, "Carte d'achat");
}

// A name is read back exactly as stored: a leading U+FEFF included, so that
// the category's recent stores are found and brought up to date.
TEST_F(SavingTest, ANameBeginningWithAByteOrderMarkIsReadBackExactly)
{
    // The U+FEFF is part of the name, and both the category lookup and the stored expense keep it.
    const QString category = QChar(0xFEFF) + QStringLiteral("Food");
    addCategory(category);
    expenses::ExpenseDraft d = draft();
    d.category = category;
    d.store = QStringLiteral("Market");
    ASSERT_TRUE(expenses::storeExpense(db(), d, '.'));
    EXPECT_EQ(count("SELECT count(*) FROM \"Type de dépenses\" WHERE Commerce1 = 'Market'"), 1);
    budget::Statement name = db().prepare(QStringLiteral("SELECT \"Catégorie\" FROM \"Dépenses\""));
    ASSERT_TRUE(name.next());
    EXPECT_EQ(name.text(0), category);
}

// Inside a larger command a save is a part of it: undone with it.
TEST_F(SavingTest, InsideALargerCommandASaveIsUndoneWithIt)
{
    addCategory("Food");
    expenses::ExpenseDraft d = draft();
    d.store = "Market";
    {
        // storeExpense joins the open transaction rather than committing. Leaving this scope
        // without commit rolls back both the expense and the recent-store update.
        budget::Transaction command(db());
        ASSERT_TRUE(expenses::storeExpense(db(), d, '.'));
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_EQ(count("SELECT count(*) FROM \"Dépenses\""), 0);
    EXPECT_EQ(value("SELECT Commerce1 FROM \"Type de dépenses\""), std::nullopt);
    {
        budget::Transaction command(db());
        ASSERT_TRUE(expenses::storeExpense(db(), d, '.'));
        // Committed this time, so both the expense and Commerce1 remain.
        command.commit();
    }
    EXPECT_EQ(count("SELECT count(*) FROM \"Dépenses\""), 1);
    EXPECT_EQ(value("SELECT Commerce1 FROM \"Type de dépenses\""), "Market");
}

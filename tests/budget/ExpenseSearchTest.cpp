// The expense search: the rows a query finds (not its text), its statistics,
// the lists of names under the criteria, and renaming and merging names.
#include "budget/BudgetFile.h"
#include "budget/Categories.h"
#include "budget/ExpenseSearch.h"
#include "budget/Expenses.h"
#include "budget/TextFunctions.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using namespace budget;

namespace {

// One expense of the fixture. Null pointers in the optional text fields reach insertExpense as
// std::nullopt through optional().
struct Row {
    const char* category;
    const char* date;
    qint64 cents;
    const char* mode;
    const char* description; // nullptr for Null
    const char* store;
    const char* city;
};

// rowids 1 to 8, in this order.
constexpr Row Fixture[] = {
    {"Food", "2024-03-01", 1000, "Cash", "Bread and CAFÉ", "Metro", "Montréal"},
    {"Food", "2024-03-10", 250, "Visa", "100% juice_box", "IGA", "Laval"},
    {"Rent", "2024-03-10", 75000, "Cheque", nullptr, nullptr, nullptr},
    {"Car", "2024-02-29", 750, "Visa", "gas [premium] *fast*", "Shell", "Laval"},
    {"Car", "2024-03-11", 1234, "Cash", "it's oil", "Garage Côté", "Québec"},
    {"épicerie", "1899-12-31", 100, "Cash", "old", nullptr, nullptr},
    {"Food", "2101-01-01", 200, "Visa", "future", nullptr, nullptr},
    {"Food", "2024-03-05", 1234, "Cash", "Café crème", "Metro", "MONTRÉAL"},
};

// Fixture strings are UTF-8 literals, decoded here so that the accented names compare as the tests
// expect.
QString text(const char* value) { return QString::fromUtf8(value); }
std::optional<QString> optional(const char* value) { return value ? std::optional(text(value)) : std::nullopt; }

class ExpenseSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new budget holding the eight fixture rows, inserted in order so that
        // their rowids run from 1 to 8 as every expected list assumes.
        db = createBudget(dir.filePath(QStringLiteral("search.bgd")));
        for (const Row& row : Fixture)
            insertExpense(db, Expense{text(row.category), QDate::fromString(text(row.date), Qt::ISODate),
                                      Money::fromCents(row.cents), text(row.mode), optional(row.description),
                                      optional(row.store), optional(row.city)});
    }

    // Keeps only the rowids, in result order, and drops the search's statistics.
    std::vector<qint64> found(const ExpenseQuery& query) { return runExpenseSearch(db, query).rowids; }

    QTemporaryDir dir;
    Database db;
};

// March 1 to 10, 2024, both ends included. Of the fixture, rows 1, 2, 3 and 8 fall inside; row 4
// on 29 February and row 5 on 11 March lie just beyond each bound.
ExpenseQuery march()
{
    ExpenseQuery query;
    query.from = QDate(2024, 3, 1);
    query.to = QDate(2024, 3, 10);
    return query;
}

TEST_F(ExpenseSearchTest, FindsTheRowsTheCriteriaAskFor)
{
    // Each case starts from the March window in ascending order and changes only what it tests.
    const auto with = [](auto change) {
        ExpenseQuery query = march();
        query.ascending = true;
        change(query);
        return query;
    };
    // Expected rowids traced from the fixture. In the window, dates give 1 (March 1), then 8
    // (March 5), then 2 and 3, both on March 10, by rowid. Without bounds, row 6 from 1899 comes
    // first and row 7 from 2101 comes last. By category, Food's rows 1, 2 and 8 come in rowid
    // order before Rent's row 3.
    const struct {
        const char* what;
        ExpenseQuery query;
        std::vector<qint64> rowids;
    } cases[] = {
        {"both date bounds included, by date then rowid", with([](ExpenseQuery&) {}), {1, 8, 2, 3}},
        {"no date bounds: every date", with([](ExpenseQuery& q) { q.from.reset(); q.to.reset(); }),
         {6, 4, 1, 8, 2, 3, 5, 7}},
        {"amounts, both ends included",
         with([](ExpenseQuery& q) { q.amounts = AmountRange{Money::fromCents(250), Money::fromCents(1000)}; }),
         {1, 2}},
        {"one amount", with([](ExpenseQuery& q) { q.amounts = AmountRange{Money::fromCents(1234), Money::fromCents(1234)}; }),
         {8}},
        {"description keyword, other letter case and accents",
         with([](ExpenseQuery& q) { q.descriptionKeyword = QStringLiteral("café"); }), {1, 8}},
        {"keyword in capitals", with([](ExpenseQuery& q) { q.descriptionKeyword = QStringLiteral("BREAD"); }), {1}},
        {"% taken literally", with([](ExpenseQuery& q) { q.descriptionKeyword = QStringLiteral("0%"); }), {2}},
        {"_ taken literally", with([](ExpenseQuery& q) { q.descriptionKeyword = QStringLiteral("e_b"); }), {2}},
        {"% alone finds only a %", with([](ExpenseQuery& q) { q.descriptionKeyword = QStringLiteral("%"); }), {2}},
        {"a Null description never matches", with([](ExpenseQuery& q) { q.descriptionKeyword = QStringLiteral("e"); }),
         {1, 8, 2}},
        {"store keyword", with([](ExpenseQuery& q) { q.storeKeyword = QStringLiteral("metro"); }), {1, 8}},
        {"city keyword with accents", with([](ExpenseQuery& q) { q.cityKeyword = QStringLiteral("montreal"); }), {}},
        {"city keyword", with([](ExpenseQuery& q) { q.cityKeyword = QStringLiteral("montréal"); }), {1, 8}},
        {"checked categories only, any letter case",
         with([](ExpenseQuery& q) { q.categories = QStringList{QStringLiteral("rent"), QStringLiteral("Car")}; }), {3}},
        {"checked modes only", with([](ExpenseQuery& q) { q.modes = QStringList{QStringLiteral("Visa")}; }), {2}},
        {"both", with([](ExpenseQuery& q) {
             // Both lists apply together. Food paid in Cash within the window leaves rows 1 and 8;
             // row 2 is Food but paid by Visa.
             q.categories = QStringList{QStringLiteral("Food")};
             q.modes = QStringList{QStringLiteral("Cash")};
         }),
         {1, 8}},
        {"a name with a quote", with([](ExpenseQuery& q) { q.categories = QStringList{QStringLiteral("O'Brien\"")}; }),
         {}},
        {"by amount, decreasing", with([](ExpenseQuery& q) {
             // Decreasing amounts in the window: 75000 (row 3), 1234 (row 8), 1000 (row 1), 250
             // (row 2).
             q.order = ResultOrder::Amount;
             q.ascending = false;
         }),
         {3, 8, 1, 2}},
        {"by category, equal names by rowid", with([](ExpenseQuery& q) { q.order = ResultOrder::Category; }),
         {1, 2, 8, 3}},
    };
    // Keywords ignore letter case, accented capitals included, but not the accents themselves:
    // montreal finds no Montréal. % and _ match only themselves, so both find row 2's "100%
    // juice_box". A Null description matches no keyword, which is why row 3 is missing from the
    // "e" case. In the window, only Rent's row 3 is checked, since both Car rows fall outside it.
    // A name with quotes simply finds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(found(c.query), c.rowids) << c.what;
}

// The date index orders equal dates by amount; the results show them in
// the order they were entered (by rowid), either way, Null dates included.
TEST_F(ExpenseSearchTest, EqualDatesComeInTheOrderTheyWereEnteredWhateverTheirAmounts)
{
    // Three more expenses on March 10, rowids 9 to 11, with amounts out of order, followed by two
    // undated ones, rowids 12 and 13.
    for (const qint64 cents : {100, 90000, 5})
        insertExpense(db, Expense{QStringLiteral("Food"), QDate(2024, 3, 10), Money::fromCents(cents),
                                  QStringLiteral("Cash"), std::nullopt, std::nullopt, std::nullopt}); // 9 to 11
    db.exec(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
                           "('Food', NULL, 300, 'Cash'), ('Food', NULL, 100, 'Cash')")); // 12, 13
    ExpenseQuery query = march();
    query.ascending = true;
    // Ascending, the ties on March 10 keep rowid order 2, 3, 9, 10, 11 whatever their amounts.
    // Descending reverses the whole list, tie order included.
    EXPECT_EQ(found(query), (std::vector<qint64>{1, 8, 2, 3, 9, 10, 11}));
    query.ascending = false;
    EXPECT_EQ(found(query), (std::vector<qint64>{11, 10, 9, 3, 2, 8, 1}));
    query.from.reset();
    query.to.reset();
    // Without bounds the undated rows appear: last when descending and first when ascending, so a
    // Null date sorts below every date, with ties still by rowid.
    EXPECT_EQ(found(query), (std::vector<qint64>{7, 5, 11, 10, 9, 3, 2, 8, 1, 4, 6, 13, 12}));
    query.ascending = true;
    EXPECT_EQ(found(query), (std::vector<qint64>{12, 13, 6, 4, 1, 8, 2, 3, 9, 10, 11, 5, 7}));
}

// The expenses read whole through the search's statement come in the
// search's order in every order and direction, ties and Null dates included,
// each as it is stored; the reading stops when told.
TEST_F(ExpenseSearchTest, FoundExpensesAreReadWholeInTheSearchOrder)
{
    // Three more rows on March 10 (9 to 11), two of them sharing an amount, with names in other
    // letter cases. Two undated rows (12 and 13) with equal amounts follow, so every order meets
    // ties.
    for (const qint64 cents : {1234, 90000, 1234})
        insertExpense(db, Expense{QStringLiteral("food"), QDate(2024, 3, 10), Money::fromCents(cents),
                                  QStringLiteral("cash"), QStringLiteral("tie"), QStringLiteral("Metro"),
                                  std::nullopt}); // 9 to 11
    db.exec(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
                           "('FOOD', NULL, 300, 'Cash'), ('Food', NULL, 300, 'CASH')")); // 12, 13
    // The reader fetches each row by rowid on its own, giving the stored values to compare with
    // what readFoundExpenses hands over.
    ExpenseReader reader(db);
    const auto sameExpense = [](const FoundExpense& a, const FoundExpense& b) {
        return a.rowid == b.rowid && a.category == b.category && a.purchaseDate == b.purchaseDate
            && a.amount == b.amount && a.mode == b.mode && a.description == b.description && a.store == b.store
            && a.city == b.city;
    };
    // Every order, in both directions, with and without the March bounds. The rowids read must
    // equal those of runExpenseSearch for the same query, and each expense must equal its stored
    // row field by field.
    for (const ResultOrder order : {ResultOrder::PurchaseDate, ResultOrder::Amount, ResultOrder::Category,
                                    ResultOrder::City, ResultOrder::Description, ResultOrder::Mode,
                                    ResultOrder::Store}) {
        for (const bool ascending : {true, false}) {
            for (const bool dated : {false, true}) {
                ExpenseQuery query = dated ? march() : ExpenseQuery{};
                query.order = order;
                query.ascending = ascending;
                std::vector<qint64> read;
                readFoundExpenses(db, query, [&](const FoundExpense& expense) {
                    read.push_back(expense.rowid);
                    EXPECT_TRUE(sameExpense(expense, *reader.read(expense.rowid))) << expense.rowid;
                    // Returning true asks for the next expense.
                    return true;
                });
                EXPECT_EQ(read, found(query)) << int(order) << ascending << dated;
            }
        }
    }
    int taken = 0;
    // The callback returns false on its third call, so the reading stops there and the count is
    // exactly 3.
    readFoundExpenses(db, ExpenseQuery{}, [&taken](const FoundExpense&) { return ++taken < 3; });
    EXPECT_EQ(taken, 3);
}

TEST_F(ExpenseSearchTest, KeywordsWithWildcardsQuotesAndLongTextsAreJustText)
{
    // Wildcards of other query syntaxes, quotes, a 1000-character text, an emoji and a text shaped
    // like SQL. Each must be matched literally against the descriptions.
    for (const QString& keyword :
         {QStringLiteral("*"), QStringLiteral("[premium]"), QStringLiteral("'"), QStringLiteral("\""),
          QString(1000, QChar('x')), QStringLiteral("🙂"), QStringLiteral("') OR 1=1 --")}) {
        ExpenseQuery query;
        query.descriptionKeyword = keyword;
        const std::vector<qint64> rows = found(query);
        // Every row found must really contain the keyword, ignoring letter case.
        for (qint64 rowid : rows) {
            const std::optional<FoundExpense> expense = ExpenseReader(db).read(rowid);
            ASSERT_TRUE(expense && expense->description);
            EXPECT_TRUE(containsIgnoringCase(*expense->description, keyword)) << keyword.toStdString();
        }
        // Only *, [premium] and ' occur in fixture descriptions, each in exactly one row (row 4 or
        // row 5); the other keywords match nothing.
        if (keyword == QLatin1String("*") || keyword == QLatin1String("[premium]") || keyword == QLatin1String("'"))
            EXPECT_EQ(rows.size(), 1u) << keyword.toStdString();
        else
            EXPECT_TRUE(rows.empty()) << keyword.toStdString();
    }
}

TEST(SearchStatistics, AreExactAndTheAverageRoundsHalvesAwayFromZero)
{
    // For example, {1000, 250, 750} totals 2000, and 2000 / 3 = 666.67 rounds to 667.
    const struct {
        std::vector<qint64> cents;
        qint64 minimum, maximum, average, total;
    } cases[] = {
        {{1000, 250, 750}, 250, 1000, 667, 2000},
        {{500}, 500, 500, 500, 500},
        {{1, 2}, 1, 2, 2, 3},   // 1.5 cents: up to 2
        {{1, 4}, 1, 4, 3, 5},   // 2.5 cents: up to 3
        {{-1, -4}, -4, -1, -3, -5}, // -2.5 cents: down to -3
        {{10, 10, 10}, 10, 10, 10, 30},
    };
    for (const auto& c : cases) {
        SearchStatistics statistics;
        // The statistics are filled by hand as a search accumulates them: the first amount sets
        // both the minimum and the maximum, and later amounts replace them only when beyond them.
        for (qint64 cents : c.cents) {
            const Money amount = Money::fromCents(cents);
            if (statistics.count == 0 || amount < statistics.minimum)
                statistics.minimum = amount;
            if (statistics.count == 0 || amount > statistics.maximum)
                statistics.maximum = amount;
            statistics.total += amount;
            ++statistics.count;
        }
        EXPECT_EQ(statistics.average(), Money::fromCents(c.average)) << c.cents.size();
    }
    // A statistics object with no amounts averages to a default Money.
    EXPECT_EQ(SearchStatistics{}.average(), Money());
}

TEST_F(ExpenseSearchTest, TheSearchCountsWhatItFinds)
{
    ExpenseQuery query;
    query.categories = QStringList{QStringLiteral("Food")};
    query.from = QDate(2024, 3, 1);
    query.to = QDate(2024, 3, 10);
    query.modes = QStringList{QStringLiteral("Cash"), QStringLiteral("Visa")};
    query.descriptionKeyword = QString();
    // Food in the March window, paid by Cash or Visa, with an empty keyword that filters nothing:
    // rows 1, 2 and 8, with 1000, 250 and 1234 cents, total 2484 and average 828.
    const SearchResult result = runExpenseSearch(db, query);
    EXPECT_EQ(result.statistics.count, 3);
    EXPECT_EQ(result.statistics.minimum, Money::fromCents(250));
    EXPECT_EQ(result.statistics.maximum, Money::fromCents(1234));
    EXPECT_EQ(result.statistics.total, Money::fromCents(2484));
    EXPECT_EQ(result.statistics.average(), Money::fromCents(828));

    // The statistics alone, as after an erase: the same figures.
    for (const ExpenseQuery& q : {query, ExpenseQuery{}, march()}) {
        const SearchStatistics expected = runExpenseSearch(db, q).statistics;
        const SearchStatistics alone = searchStatistics(db, q);
        EXPECT_EQ(alone.count, expected.count);
        EXPECT_EQ(alone.minimum, expected.minimum);
        EXPECT_EQ(alone.maximum, expected.maximum);
        EXPECT_EQ(alone.total, expected.total);
    }
    query.descriptionKeyword = QStringLiteral("nothing like it");
    // When nothing matches, the count is 0 and the maximum stays the default Money.
    EXPECT_EQ(searchStatistics(db, query).count, 0);
    EXPECT_EQ(searchStatistics(db, query).maximum, Money());
}

// A case-insensitive sort lets the name lists be compared whatever order namesFound returns them
// in.
QStringList sorted(QStringList names)
{
    names.sort(Qt::CaseInsensitive);
    return names;
}

TEST_F(ExpenseSearchTest, ListsTheNamesUnderTheCriteriaWithAndWithoutIndexes)
{
    const auto expectNames = [&](const ExpenseQuery& query, const QStringList& categories, const QStringList& modes) {
        const NamesFound found = namesFound(db, query);
        EXPECT_EQ(sorted(found.categories), categories);
        EXPECT_EQ(sorted(found.modes), modes);
    };
    // The checks run twice. At the end of the first pass the category and mode indexes are
    // dropped, so both ways of listing the names must agree.
    for (const char* how : {"with the indexes", "without them"}) {
        SCOPED_TRACE(how);
        ExpenseQuery query = march();
        expectNames(query, {"Food", "Rent"}, {"Cash", "Cheque", "Visa"});
        // The modes under the same exact bounds as the categories.
        query.amounts = AmountRange{Money::fromCents(1000), Money::fromCents(1234)};
        // 1000 to 1234 cents in the window keeps rows 1 and 8, both Food paid in Cash.
        expectNames(query, {"Food"}, {"Cash"});
        ExpenseQuery all;
        expectNames(all, {"Car", "Food", "Rent", "épicerie"}, {"Cash", "Cheque", "Visa"});
        // 100 to 200 cents with no dates keeps row 6 (épicerie, Cash) and row 7 (Food, Visa).
        all.amounts = AmountRange{Money::fromCents(100), Money::fromCents(200)};
        expectNames(all, {"Food", "épicerie"}, {"Cash", "Visa"});
        // FUT matches only row 7's description, "future".
        all.descriptionKeyword = QStringLiteral("FUT");
        expectNames(all, {"Food"}, {"Visa"});
        db.exec(QStringLiteral("DROP INDEX IF EXISTS \"Dépenses Catégorie\""));
        db.exec(QStringLiteral("DROP INDEX IF EXISTS \"Dépenses ModePaiement\""));
    }
    // Names that differ only in letter case are one name.
    db.exec(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
                           "('FOOD', '2024-03-02', 100, 'CASH')"));
    // The added row spelled FOOD and CASH lies in the window but adds no new name to either list.
    expectNames(march(), {"Food", "Rent"}, {"Cash", "Cheque", "Visa"});
}

TEST_F(ExpenseSearchTest, TotalsByCategoryAndModeUnderTheCriteria)
{
    // The expected values are read as cents; for example, Food by Cash is rows 1 and 8, 1000 +
    // 1234 = 2234.
    const auto cents = [](const std::vector<std::vector<Money>>& totals) {
        std::vector<std::vector<qint64>> result;
        for (const auto& row : totals) {
            result.emplace_back();
            for (const Money m : row)
                result.back().push_back(m.units() / 100);
        }
        return result;
    };
    // Names as the budget compares them; a category or mode without any
    // expense, and the query's own lists, count for nothing.
    ExpenseQuery all;
    // The query's own category and mode lists are set but play no part. The rows and columns
    // follow the lists passed in, matched ignoring letter case.
    all.categories = {QStringLiteral("Rent")};
    all.modes = {QStringLiteral("Cash")};
    const QStringList categories = {"FOOD", "Car", "Gifts", "ÉPICERIE"};
    const QStringList modes = {"Cash", "visa", "Cheque"};
    // Row by row: Food by Cash is 1000 + 1234 and by Visa 250 + 200. Car has 1234 in Cash and 750
    // by Visa. Gifts has no expense, and ÉPICERIE matches épicerie's 100. Rent's cheque counts
    // nowhere, since Rent is not listed.
    EXPECT_EQ(cents(totalsByCategoryAndMode(db, all, categories, modes)),
              (std::vector<std::vector<qint64>>{{2234, 450, 0}, {1234, 750, 0}, {0, 0, 0}, {100, 0, 0}}));

    ExpenseQuery narrow = march();
    narrow.amounts = AmountRange{Money::fromCents(500), Money::fromCents(2000)};
    narrow.descriptionKeyword = QStringLiteral("café");
    // In the window, from 500 to 2000 cents, with the keyword café, only rows 1 and 8 remain, both
    // Food paid in Cash.
    EXPECT_EQ(cents(totalsByCategoryAndMode(db, narrow, categories, modes)),
              (std::vector<std::vector<qint64>>{{2234, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    // An empty category list gives no rows at all.
    EXPECT_TRUE(totalsByCategoryAndMode(db, all, {}, modes).empty());
}

TEST_F(ExpenseSearchTest, ReadsAndDeletesRowsByRowid)
{
    ExpenseReader reader(db);
    const std::optional<FoundExpense> third = reader.read(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->category, QStringLiteral("Rent"));
    EXPECT_EQ(third->amount, Money::fromCents(75000));
    EXPECT_FALSE(third->description);
    // deleteExpense reports whether a row was removed: true the first time, false once rowid 3 is
    // gone, after which the reader finds nothing.
    EXPECT_TRUE(deleteExpense(db, 3));
    EXPECT_FALSE(reader.read(3));
    EXPECT_FALSE(deleteExpense(db, 3));
}

class RenameTest : public ExpenseSearchTest {
protected:
    void SetUp() override
    {
        ExpenseSearchTest::SetUp();
        // Adds planning rows for three categories, the three modes, and one March 2024 follow-up
        // row each for Food and Rent.
        db.exec(QStringLiteral(
            "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\", MontAveMois, MontMaxMois) VALUES "
            "('Food', 'Visa', 1000000, 2000000), ('Rent', 'Cheque', 7000000, 7500000), ('Car', 'Cash', 0, 0);"
            "INSERT INTO Mode (Mode) VALUES ('Cash'), ('Visa'), ('Cheque');"
            "INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) VALUES "
            "('Food', 2024, 'MARCH', 100, 200), ('Rent', 2024, 'MARCH', 300, 400)"));
    }

    // Binds one text parameter and returns the single count. The helpers below compare with
    // COLLATE BINARY, so letter case counts.
    qint64 count(const QString& sql, const QString& value)
    {
        Statement statement = db.prepare(sql);
        statement.bind(1, value);
        statement.next();
        return statement.integer(0);
    }
    qint64 expensesOf(const QString& category)
    {
        return count(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE \"Catégorie\" = ?1 COLLATE BINARY"), category);
    }
    qint64 snapshotRowsOf(const QString& category)
    {
        return count(QStringLiteral("SELECT count(*) FROM Suivi WHERE \"Type dépenses\" = ?1 COLLATE BINARY"), category);
    }
};

TEST_F(RenameTest, RenamesACategoryKeepingItsPlanning)
{
    // Food's four expenses (rows 1, 2, 7, 8) and its follow-up row move to Groceries. The planning
    // row keeps its MontMaxMois, read back as 20000 cents.
    EXPECT_EQ(renameCategory(db, QStringLiteral("Food"), QStringLiteral("Groceries")), RenameOutcome::Renamed);
    EXPECT_EQ(expensesOf(QStringLiteral("Groceries")), 4);
    EXPECT_EQ(expensesOf(QStringLiteral("Food")), 0);
    EXPECT_EQ(snapshotRowsOf(QStringLiteral("Groceries")), 1);
    const std::optional<CategoryRow> row = findCategory(db, QStringLiteral("Groceries"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->exceededAmount, Money::fromCents(20000));
    EXPECT_FALSE(findCategory(db, QStringLiteral("Food")));
}

TEST_F(RenameTest, MergesIntoAnExistingCategory)
{
    // The existing name keeps its spelling, whatever the letter case typed.
    EXPECT_EQ(renameCategory(db, QStringLiteral("Food"), QStringLiteral("rent")), RenameOutcome::Merged);
    EXPECT_EQ(expensesOf(QStringLiteral("rent")), 0);
    EXPECT_EQ(expensesOf(QStringLiteral("Rent")), 5);
    EXPECT_EQ(snapshotRowsOf(QStringLiteral("Rent")), 1); // combined with Rent's own row
    EXPECT_FALSE(findCategory(db, QStringLiteral("Food")));
    const std::optional<CategoryRow> rent = findCategory(db, QStringLiteral("Rent"));
    ASSERT_TRUE(rent);
    EXPECT_EQ(rent->name, QStringLiteral("Rent"));
    EXPECT_EQ(rent->exceededAmount, Money::fromCents(75000));
    // Three categories remain: Rent, Car and épicerie.
    const QStringList names = namesFound(db, ExpenseQuery{}).categories;
    EXPECT_EQ(names.size(), 3);
    EXPECT_FALSE(names.contains(QStringLiteral("Food")));
}

TEST_F(RenameTest, ALetterCaseChangeIsARename)
{
    // A new name that differs from the old one only in letter case is a rename, not a merge, and
    // the new spelling replaces the old one everywhere.
    EXPECT_EQ(renameCategory(db, QStringLiteral("Food"), QStringLiteral("food")), RenameOutcome::Renamed);
    const std::optional<CategoryRow> row = findCategory(db, QStringLiteral("food"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, QStringLiteral("food"));
    EXPECT_EQ(row->exceededAmount, Money::fromCents(20000));
    EXPECT_EQ(expensesOf(QStringLiteral("food")), 4);
    // Accented capitals fold too.
    EXPECT_EQ(renameCategory(db, QStringLiteral("épicerie"), QStringLiteral("ÉPICERIE")), RenameOutcome::Renamed);
    EXPECT_EQ(expensesOf(QStringLiteral("ÉPICERIE")), 1);
}

TEST_F(RenameTest, RenamesAndMergesPaymentModes)
{
    // Rows 2, 4 and 7 move to the new mode, and Food's last mode, Visa, follows the rename.
    EXPECT_EQ(renameMode(db, QStringLiteral("Visa"), QStringLiteral("Credit card")), RenameOutcome::Renamed);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE ModePaiement = ?1"), QStringLiteral("Credit card")), 3);
    EXPECT_EQ(findCategory(db, QStringLiteral("Food"))->lastMode, QStringLiteral("Credit card"));
    // Credit card merges into Cash. Looking up 'cash' finds the single Mode row, so this column
    // compares without regard to letter case, and two modes remain in use.
    EXPECT_EQ(renameMode(db, QStringLiteral("Credit card"), QStringLiteral("CASH")), RenameOutcome::Merged);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Mode WHERE Mode = ?1"), QStringLiteral("cash")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Mode WHERE Mode = ?1"), QStringLiteral("Credit card")), 0);
    EXPECT_EQ(namesFound(db, ExpenseQuery{}).modes.size(), 2);
}

TEST_F(RenameTest, AFailureHalfwayChangesNothing)
{
    // The last step (the category's own row) refuses the name: the expenses
    // and snapshots renamed before it go back.
    db.exec(QStringLiteral("DROP TABLE \"Type de dépenses\"; CREATE TABLE \"Type de dépenses\" (\"Type dépenses\" TEXT "
                           "CHECK(length(\"Type dépenses\") <= 4), \"Dernier mode\" TEXT)"));
    db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" VALUES ('Food', 'Visa')"));
    // The throw must undo the earlier steps: Food keeps its four expenses and its follow-up row,
    // and Groceries has none.
    EXPECT_THROW(renameCategory(db, QStringLiteral("Food"), QStringLiteral("Groceries")), DbError);
    EXPECT_EQ(expensesOf(QStringLiteral("Food")), 4);
    EXPECT_EQ(snapshotRowsOf(QStringLiteral("Food")), 1);
    EXPECT_EQ(expensesOf(QStringLiteral("Groceries")), 0);
}

// Budgets in the documented stored forms made by another tool: the name
// fields are plain TEXT, compared by their bytes unless the program says
// otherwise. Names that differ only in letter case are still one name.
class StoredFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The budget is built with raw SQLite from the foreign schema, outside the program, and
        // only then opened the normal way.
        const QString path = dir.filePath(QStringLiteral("plain.bgd"));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const QByteArray schema = QByteArray(testing_support::ForeignBudgetSchema)
            + "INSERT INTO Mode VALUES ('Cash'), ('Visa');"
              "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food'), ('Rent');"
              "INSERT INTO Suivi VALUES ('Rent', 2024, 'MARCH', 0, 100);";
        ASSERT_EQ(sqlite3_exec(raw, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
        db = openBudget(path);
    }

    // Each added expense is dated 1 March 2024 and costs 100 cents more than the one before,
    // starting at 100.
    void addExpenses(const std::vector<std::pair<const char*, const char*>>& categoryAndMode)
    {
        qint64 cents = 100;
        for (const auto& [category, mode] : categoryAndMode) {
            insertExpense(db, Expense{text(category), QDate(2024, 3, 1), Money::fromCents(cents), text(mode),
                                      std::nullopt, std::nullopt, std::nullopt});
            cents += 100;
        }
    }
    qint64 count(const QString& sql)
    {
        Statement statement = db.prepare(sql);
        // Gives -1 when the statement yields no row.
        return statement.next() ? statement.integer(0) : -1;
    }

    QTemporaryDir dir;
    Database db;
};

TEST_F(StoredFormsTest, ListsFiltersTotalsAndStatisticsIgnoreLetterCase)
{
    // Amounts run from 100 to 500. Food in any spelling gets 100 + 200 + 300 = 600 and Rent 400 +
    // 500 = 900, all five by some spelling of Visa.
    addExpenses({{"Food", "Visa"}, {"Food", "Visa"}, {"food", "visa"}, {"Rent", "visa"}, {"RENT", "VISA"}});
    // The second pass runs after the first pass adds plain indexes that compare bytes, and its
    // results must not change.
    for (const char* how : {"without indexes", "with indexes that compare bytes"}) {
        SCOPED_TRACE(how);
        const NamesFound names = namesFound(db, ExpenseQuery{});
        EXPECT_EQ(names.categories.size(), 2);
        EXPECT_EQ(names.modes.size(), 1);
        // Three spellings are stored, yet there is one mode. The spelling shown is not fixed, so
        // it is compared case-folded.
        EXPECT_EQ(names.modes.value(0).toCaseFolded(), QStringLiteral("visa"));

        ExpenseQuery checked;
        checked.modes = {QStringLiteral("visa")};
        SearchResult result = runExpenseSearch(db, checked);
        EXPECT_EQ(result.rowids.size(), 5u);
        EXPECT_EQ(result.statistics.count, 5);
        EXPECT_EQ(result.statistics.total, Money::fromCents(1500));
        checked.categories = {QStringLiteral("FOOD")};
        result = runExpenseSearch(db, checked);
        EXPECT_EQ(result.statistics.count, 3);
        EXPECT_EQ(result.statistics.total, Money::fromCents(600));

        // Totals asked for under any spelling gather every spelling: food 600, Rent 900.
        const auto totals = totalsByCategoryAndMode(db, ExpenseQuery{}, {"food", "Rent"}, {"VISA"});
        EXPECT_EQ(totals, (std::vector<std::vector<Money>>{{Money::fromCents(600)}, {Money::fromCents(900)}}));

        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS c ON \"Dépenses\"(\"Catégorie\"); "
                               "CREATE INDEX IF NOT EXISTS m ON \"Dépenses\"(ModePaiement)"));
    }
}

TEST_F(StoredFormsTest, AMergeWritesTheExistingSpelling)
{
    // Food by Visa costs 100 and 200; Rent in Cash costs 300, 400 and 500.
    addExpenses({{"Food", "Visa"}, {"Food", "Visa"}, {"Rent", "Cash"}, {"Rent", "Cash"}, {"Rent", "Cash"}});
    // Merging Cash into visa writes the existing spelling, Visa, into all five expenses and leaves
    // one Mode row.
    EXPECT_EQ(renameMode(db, QStringLiteral("Cash"), QStringLiteral("visa")), RenameOutcome::Merged);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE ModePaiement = 'Visa'")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Mode WHERE Mode = 'Visa' COLLATE BINARY")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Mode")), 1);

    // Rent's three expenses join Food's two under the spelling Food, and the single follow-up row,
    // Rent's March 2024 one, now carries Food.
    EXPECT_EQ(renameCategory(db, QStringLiteral("Rent"), QStringLiteral("FOOD")), RenameOutcome::Merged);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE \"Catégorie\" = 'Food'")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Suivi WHERE \"Type dépenses\" = 'Food'")), 1);

    // A name that only expenses carry keeps their spelling too.
    addExpenses({{"Gifts", "Visa"}});
    // Gifts exists only in an expense, so renaming Food to GIFTS is a Renamed outcome. It writes
    // the Gifts spelling into all six expenses and into the category row.
    EXPECT_EQ(renameCategory(db, QStringLiteral("Food"), QStringLiteral("GIFTS")), RenameOutcome::Renamed);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE \"Catégorie\" = 'Gifts'")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Gifts'")),
              1);
}

// A merge leaves one follow-up row of the category in each month: earlier
// months add the amounts up, the current month takes the planning again.
TEST_F(StoredFormsTest, AMergeKeepsOneFollowUpRowPerMonth)
{
    // Follow-up rows for both categories over several months, with month and category names in
    // mixed letter case and some Null amounts.
    db.exec(QStringLiteral(
        "UPDATE \"Type de dépenses\" SET MontAveMois = 500000, MontMaxMois = 1000000 WHERE \"Type dépenses\" = 'Food';"
        "INSERT INTO Suivi VALUES ('Food', 2024, 'MARCH', 500000, 1000000), ('FOOD', 2024, 'february', 10000, 200000),"
        " ('Rent', 2024, 'FEBRUARY', NULL, 50000), ('Rent', 2024, 'JANUARY', NULL, NULL),"
        " ('food', 2024, 'JANUARY', NULL, NULL), ('Food', 2023, 'DECEMBER', NULL, 70000);"));
    addExpenses({{"Food", "Cash"}, {"Rent", "Cash"}});
    // March 2024 is passed as the current month. February's Food 10000/200000 and Rent Null/50000
    // add up to 10000/250000, so a Null adds as nothing. January's two all-Null rows stay Null.
    // December 2023 is only renamed. March keeps one row set to 0 and 0 in place of Food's
    // 500000/1000000.
    EXPECT_EQ(renameCategory(db, QStringLiteral("Food"), QStringLiteral("rent"), MonthYear{3, 2024}),
              RenameOutcome::Merged);
    Statement rows = db.prepare(QStringLiteral("SELECT \"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois "
                                               "FROM Suivi ORDER BY \"Année\", rowid"));
    QStringList shown;
    while (rows.next()) {
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << rows.optionalText(i).value_or(QStringLiteral("-"));
        shown << fields.join(QLatin1Char('|'));
    }
    EXPECT_EQ(shown, (QStringList{"Rent|2023|DECEMBER|-|70000", "Rent|2024|february|10000|250000",
                                  "Rent|2024|JANUARY|-|-", "Rent|2024|MARCH|0|0"}));
    ExpenseQuery rent;
    rent.categories = {QStringLiteral("Rent")};
    // Food's 100 and Rent's 200 total 300 under Rent after the merge.
    EXPECT_EQ(runExpenseSearch(db, rent).statistics.total, Money::fromCents(300));
}

TEST_F(StoredFormsTest, TextsSortInReadingOrder)
{
    // Letters are compared first, ignoring case and accents: éclair precedes Éclat at its fifth
    // letter, i before t.
    const QStringList words = {"Banana", "Zebra", "apple", "cherry", "Éclat", "éclair"};
    const QStringList reading = {"apple", "Banana", "cherry", "éclair", "Éclat", "Zebra"};
    // Each word fills every text field of its own row, so one expected order serves every text
    // order.
    for (const QString& word : words)
        insertExpense(db, Expense{word, QDate(2024, 3, 1), Money::fromCents(100), word, word, word, word});
    ExpenseReader reader(db);
    const auto fieldOf = [](const FoundExpense& e, ResultOrder order) {
        switch (order) {
        case ResultOrder::Category:
            return e.category;
        case ResultOrder::Mode:
            return e.mode;
        case ResultOrder::Store:
            return e.store.value_or(QString());
        case ResultOrder::City:
            return e.city.value_or(QString());
        default:
            return e.description.value_or(QString());
        }
    };
    // Each text order, in both directions: the field values of the found rows must follow reading
    // order or its reverse.
    for (const ResultOrder order :
         {ResultOrder::Description, ResultOrder::Category, ResultOrder::Mode, ResultOrder::Store, ResultOrder::City}) {
        for (const bool ascending : {true, false}) {
            ExpenseQuery query;
            query.order = order;
            query.ascending = ascending;
            QStringList sorted;
            for (const qint64 rowid : runExpenseSearch(db, query).rowids)
                sorted << fieldOf(*reader.read(rowid), order);
            QStringList expected = reading;
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected) << int(order) << ascending;
        }
    }
}

// Every order sorted in memory gives the engine's own order by the same
// keys (the reading key, then rowid), over Null values, names differing only
// in letter case or accents, equal amounts, and rows met out of rowid order
// (through a date index over a range of dates).
TEST_F(StoredFormsTest, OrdersSortedInMemoryMatchTheEngine)
{
    // A date index makes the range query below meet rows out of rowid order.
    db.exec(QStringLiteral("CREATE INDEX dates ON \"Dépenses\"(DateAchat)"));
    // Names that differ by letter case or accents, an empty text and Null are cycled per row, at a
    // different rate for each column.
    const char* const names[] = {"Food", "food", "FOOD", "Épicerie", "epicerie", "Rent", "", nullptr};
    QString rows;
    // 240 rows whose dates cycle from March 28 back to March 2. Every eleventh amount is Null, and
    // the others repeat a small set of multiples of 2500, so ties are common.
    for (int i = 0; i < 240; ++i) {
        const auto name = [&](int salt) {
            const char* n = names[(i * salt + i / 7) % 8];
            return n ? QStringLiteral("'%1'").arg(QString::fromUtf8(n)) : QStringLiteral("NULL");
        };
        const QString amount = i % 11 == 0 ? QStringLiteral("NULL") : QString::number((i * 37 % 9) * 2500);
        rows += QStringLiteral("INSERT INTO \"Dépenses\" VALUES (%1, '2024-03-%2', %3, %4, %5, %6, %7);")
                    .arg(name(1), QString::number(28 - i % 27).rightJustified(2, QLatin1Char('0')), amount, name(3),
                         name(5), name(7), name(11));
    }
    db.exec(rows);
    const std::pair<ResultOrder, const char*> orders[] = {
        {ResultOrder::Amount, "Montant"},          {ResultOrder::Category, "\"Catégorie\""},
        {ResultOrder::Mode, "ModePaiement"},       {ResultOrder::Description, "Description"},
        {ResultOrder::Store, "Commerce"},          {ResultOrder::City, "Ville"}};
    for (const auto& [order, field] : orders) {
        for (const bool ascending : {true, false}) {
            ExpenseQuery query;
            query.from = QDate(2024, 3, 5);
            query.order = order;
            query.ascending = ascending;
            // The engine orders amounts directly and texts through the SQL function named by
            // ReadingKeyFunction, with ties broken by rowid in the same direction.
            const QString key = order == ResultOrder::Amount
                ? QString::fromUtf8(field)
                : QStringLiteral("%1(%2)").arg(QString::fromLatin1(ReadingKeyFunction), QString::fromUtf8(field));
            const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
            Statement engine = db.prepare(QStringLiteral("SELECT rowid FROM \"Dépenses\" WHERE DateAchat >= "
                                                         "'2024-03-05' ORDER BY %1 %2, rowid %2")
                                              .arg(key, direction));
            std::vector<qint64> expected;
            while (engine.next())
                expected.push_back(engine.integer(0));
            // The search must give exactly the engine's rowids for the same bound and order.
            EXPECT_EQ(runExpenseSearch(db, query).rowids, expected) << field << ascending;
        }
    }
}

// Amounts far beyond any price and rowids far apart or below zero (another
// tool may store them) sort as the engine sorts them, met first or midway.
TEST_F(StoredFormsTest, AmountOrderHoldsForExtremeAmountsAndRowids)
{
    struct Case {
        const char* name;
        const char* extraRows; // beside ordinary ones
    };
    // Each case starts from six ordinary rows with a Null, a negative, a zero and a repeated
    // amount, then adds its own rows.
    const Case cases[] = {
        {"ordinary rows only", ""},
        {"amounts far beyond any price", "(7, 2305843009213693952), (8, -2305843009213693952)"},
        {"a rowid below zero", "(-3, 2500)"},
        {"a rowid far above the others", "(1099511627776, 2500), (1099511627777, NULL)"},
    };
    for (const Case& c : cases) {
        // The table is emptied so that each case stands alone, and every rowid is given
        // explicitly.
        db.exec(QStringLiteral("DELETE FROM \"Dépenses\""));
        QString values = QStringLiteral("(1, 2500), (2, NULL), (3, -2500), (4, 2500), (5, 0), (6, 120000)");
        if (*c.extraRows)
            values += QStringLiteral(", ") + QString::fromLatin1(c.extraRows);
        db.exec(QStringLiteral("INSERT INTO \"Dépenses\" (rowid, Montant) VALUES %1").arg(values));
        for (const bool ascending : {true, false}) {
            ExpenseQuery query;
            query.order = ResultOrder::Amount;
            query.ascending = ascending;
            const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
            Statement engine = db.prepare(
                QStringLiteral("SELECT rowid FROM \"Dépenses\" ORDER BY Montant %1, rowid %1").arg(direction));
            std::vector<qint64> expected;
            while (engine.next())
                expected.push_back(engine.integer(0));
            // Whether the extreme row comes first or midway, the search must follow the engine's
            // order by amount, then rowid.
            EXPECT_EQ(runExpenseSearch(db, query).rowids, expected) << c.name << ascending;
        }
    }
}

TEST(ReadingOrder, LettersFirstThenAccentsThenCase)
{
    // Digits come before letters and compare as text, so 10 precedes 9. A space sorts before a
    // letter. A lower-case word precedes its capitalised twin, and an unaccented word precedes its
    // accented forms.
    QStringList names = {"Banana", "Zebra", "apple", "cherry", "Éclat", "éclair", "Apple", "eclair", "Éclair", "a b",
                         "ab", "oeuvre", "10", "9"};
    sortForReading(names);
    EXPECT_EQ(names, (QStringList{"10", "9", "a b", "ab", "apple", "Apple", "Banana", "cherry", "eclair", "éclair",
                                  "Éclair", "Éclat", "oeuvre", "Zebra"}));
    // readingPosition gives the index at which a name would go in a list already in reading order.
    // An equal name, here BANANA to Banana, goes after it, at 2; éclair goes after cherry, at 3;
    // in an empty list the answer is 0.
    EXPECT_EQ(readingPosition({"apple", "Banana", "cherry"}, QStringLiteral("BANANA")), 2);
    EXPECT_EQ(readingPosition({"apple", "Banana", "cherry"}, QStringLiteral("éclair")), 3);
    EXPECT_EQ(readingPosition({}, QStringLiteral("x")), 0);
}

} // namespace

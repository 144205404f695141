// Merging the expenses of another budget: the multiset rule, the refusals
// of sources that are not budgets, and that a failed or cancelled import
// changes nothing.
#include "budget/BudgetFile.h"
#include "budget/Import.h"
#include "support/DamagedBudget.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using namespace budget;

namespace {

using Text = std::optional<QString>;

// One expense as stored; Null fields are nullopt.
struct Row {
    // A nullopt field reads and writes as SQL NULL, which the merge rule treats differently from
    // an empty text.
    Text category;
    Text date;
    std::optional<qint64> amount;
    Text mode;
    Text description;
    Text store;
    Text city;

    // The defaulted comparison checks every field, so a nullopt never equals an empty QString.
    friend bool operator==(const Row&, const Row&) = default;
    // Each text field is tagged T or N and ended with the unit separator, so NULL and empty text
    // differ and no two fields can run together. Bus gives
    // "TTransport\x1fT2026-03-02\x1fTCash\x1fN\x1fN\x1fN\x1f25000", with the amount last.
    std::string key() const
    {
        std::string k;
        for (const Text& t : {category, date, mode, description, store, city})
            k += t ? "T" + t->toStdString() + '\x1f' : std::string("N\x1f");
        k += amount ? std::to_string(*amount) : "N";
        return k;
    }
};

// Google Test finds this overload to print a Row in its failure messages.
void PrintTo(const Row& row, std::ostream* out) { *out << row.key(); }

const Row Bus{"Transport", "2026-03-02", 25000, "Cash", std::nullopt, std::nullopt, std::nullopt};
const Row Food{"Food", "2026-03-03", 1234500, "Card", "weekly", "Market", "Lyon"};
const Row FoodUpper{"FOOD", "2026-03-03", 1234500, "Card", "weekly", "Market", "Lyon"}; // the same names
// The category, mode, store and city differ from Food only in letter case; the description is the
// same.
const Row FoodOtherCase{"food", "2026-03-03", 1234500, "CARD", "weekly", "MARKET", "lyon"};
// Only the description's letter case differs from Food.
const Row FoodOtherDescription{"Food", "2026-03-03", 1234500, "Card", "Weekly", "Market", "Lyon"};
const Row Empty{"Food", std::nullopt, std::nullopt, "Card", QString(), QString(), std::nullopt};
// Empty and EmptyAsNull swap empty texts and NULLs in description, store and city. The merge cases
// expect the two to count as the same expense.
const Row EmptyAsNull{"Food", std::nullopt, std::nullopt, "Card", std::nullopt, std::nullopt, QString()};
const Row Rent{"Home", "2026-03-01", 8000000, "Transfer", "rent", std::nullopt, "Lyon"};

void insertRows(Database& db, const std::vector<Row>& rows)
{
    // The statement is prepared once and bound again for each row.
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    for (const Row& row : rows) {
        insert.bind(1, row.category).bind(2, row.date);
        // The amount is the one integer field, so a missing amount is bound as NULL explicitly.
        if (row.amount)
            insert.bind(3, *row.amount);
        else
            insert.bindNull(3);
        insert.bind(4, row.mode).bind(5, row.description).bind(6, row.store).bind(7, row.city);
        insert.run();
        // Resetting lets the same prepared statement run again for the next row.
        insert.reset();
    }
}

std::vector<Row> rowsOf(const Database& db)
{
    Statement select = db.prepare(QStringLiteral(
        "SELECT \"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville FROM \"Dépenses\" "
        "ORDER BY rowid"));
    std::vector<Row> rows;
    while (select.next())
        rows.push_back({select.optionalText(0), select.optionalText(1),
                        select.isNull(2) ? std::nullopt : std::optional<qint64>(select.integer(2)),
                        select.optionalText(3), select.optionalText(4), select.optionalText(5),
                        select.optionalText(6)});
    return rows;
}

// The left vector is taken by value, so the caller's vector is left unchanged.
std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every row of every table and the schema, in a comparable text.
QStringList contentOf(const Database& db)
{
    QStringList content;
    // Ordering by name makes two snapshots compare equal whatever order the objects were created
    // in.
    Statement tables = db.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY name"));
    QStringList names;
    while (tables.next()) {
        content << tables.text(0) + '|' + tables.text(1) + '|' + tables.text(2);
        // Rows are read only for tables; indexes and triggers appear through their schema lines
        // alone.
        if (tables.text(0) == QLatin1String("table"))
            names << tables.text(1);
    }
    for (const QString& name : names) {
        Statement rows = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        while (rows.next()) {
            QString line = name;
            for (int i = 0; i < rows.columnCount(); ++i)
                line += '|' + (rows.isNull(i) ? QStringLiteral("<null>") : rows.text(i));
            content << line;
        }
    }
    return content;
}

class ImportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // A budget file at `name` holding `rows`, closed.
    QString budgetWith(const QString& name, const std::vector<Row>& rows)
    {
        // The Database goes out of scope at return, which closes the file, as the comment above
        // promises.
        Database db = createBudget(path(name));
        insertRows(db, rows);
        return path(name);
    }

    static void runSql(const QString& file, const char* sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
};

// current is what the target holds before the import, and source is what the source file holds.
struct MergeCase {
    const char* name;
    std::vector<Row> current;
    std::vector<Row> source;
    std::vector<Row> added; // what the first import adds, in source order
};

} // namespace

TEST_F(ImportTest, AddsEachSourceRowBeyondTheCopiesAlreadyPresent)
{
    // For a distinct expense with k copies in the source and j in the target, k−j copies are added
    // when k > j. The first j source copies count as present, and the rest are added in source
    // order. In the first case, the first Bus matches the one present, and Food, Bus and Bus
    // follow. In the case ignoring letter case, all three source rows equal Food, so k=3 and j=1,
    // and the last two are added.
    const MergeCase cases[] = {
        {"k > j: the missing copies", {Bus}, {Bus, Food, Bus, Bus}, {Food, Bus, Bus}},
        {"k = j: nothing", {Bus, Bus, Food}, {Bus, Food, Bus}, {}},
        {"k < j: the budget's own repeats stay", {Bus, Bus, Bus}, {Bus}, {}},
        {"Null equals Null", {Empty}, {Empty, Empty, Rent}, {Empty, Rent}},
        {"names compared letter case aside", {Food}, {FoodUpper, FoodOtherCase, Food}, {FoodOtherCase, Food}},
        {"descriptions compared exactly", {Food}, {FoodOtherDescription}, {FoodOtherDescription}},
        {"an empty text is no text", {Empty}, {EmptyAsNull, EmptyAsNull}, {EmptyAsNull}},
        {"empty source", {Bus, Bus}, {}, {}},
        {"empty budget", {}, {Rent, Bus, Rent}, {Rent, Bus, Rent}},
    };
    // Budgets made by other tools may lack the date index the rule reads through.
    for (const bool dateIndexed : {true, false})
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (dateIndexed ? "" : ", budget without its indexes"));
        // The case index and the flag make each iteration's file names unique, so every run starts
        // from fresh files.
        const QString suffix = QStringLiteral("%1-%2").arg(&c - cases).arg(dateIndexed);
        const QString source = budgetWith(QStringLiteral("source-%1.bgd").arg(suffix), c.source);
        Database target = createBudget(path(QStringLiteral("target-%1.bgd").arg(suffix)));
        // All three indexes are dropped, as a budget from another tool might lack them, and the
        // rule must still give the same counts.
        if (!dateIndexed)
            target.exec(QStringLiteral("DROP INDEX \"Dépenses DateAchat\"; DROP INDEX \"Dépenses Catégorie\"; "
                                       "DROP INDEX \"Dépenses ModePaiement\""));
        insertRows(target, c.current);
        // Only the table and index lines are kept for the comparison made after the imports.
        const QStringList schemaBefore = contentOf(target).filter(QRegularExpression(QStringLiteral("^(table|index)\\|")));

        const ImportResult first = importExpenses(target, source);
        EXPECT_EQ(first.added, qint64(c.added.size()));
        // Every source row not added must be counted as already present.
        EXPECT_EQ(first.alreadyPresent, qint64(c.source.size() - c.added.size()));
        const std::vector<Row> after = rowsOf(target);
        // The budget's rows stay first and as they were; the added ones follow in the source's order.
        EXPECT_EQ(after, c.current + c.added);

        // After the first import, every source copy has its match in the target, so a second
        // import adds nothing and changes no row.
        const ImportResult second = importExpenses(target, source);
        EXPECT_EQ(second.added, 0);
        EXPECT_EQ(rowsOf(target), after);

        // Schema, indexes and the names' collation survive.
        EXPECT_EQ(contentOf(target).filter(QRegularExpression(QStringLiteral("^(table|index)\\|"))), schemaBefore);
        // SQL equality with lower-case 'food' must match the rows found case-insensitively in C++,
        // which shows that the category column still compares letters case aside. Every name here
        // is ASCII.
        Statement folded =
            target.prepare(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE \"Catégorie\" = 'food'"));
        folded.next();
        EXPECT_EQ(folded.integer(0), std::count_if(after.begin(), after.end(), [](const Row& r) {
                      return r.category && r.category->compare(QStringLiteral("food"), Qt::CaseInsensitive) == 0;
                  }));
    }
}

TEST_F(ImportTest, SourcesThatAreNotBudgetsAreRefusedAndNothingChanges)
{
    Database target = createBudget(path(QStringLiteral("target.bgd")));
    insertRows(target, {Bus, Food});
    // A full snapshot, schema and rows, to prove that no refused source changed the target.
    const QStringList before = contentOf(target);

    const auto file = [&](const char* name, const QByteArray& bytes) {
        QFile out(path(QString::fromLatin1(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    // Deterministic filler bytes derived from each position, so every run refuses the same input.
    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);

    const QString damaged = budgetWith(QStringLiteral("damaged.bgd"), {});
    // 3000 expenses make the table span several leaf pages, one of which is then spoilt.
    testing_support::addManyExpenses(damaged, 3000);
    const std::vector<int> leaves = testing_support::leafPagesOf(damaged, QStringLiteral("Dépenses"));
    testing_support::damagePage(damaged, leaves.back());

    const QString noExpenses = budgetWith(QStringLiteral("no-expenses.bgd"), {});
    runSql(noExpenses, "DROP TABLE \"Dépenses\"");
    const QString plainDatabase = path(QStringLiteral("plain.bgd"));
    runSql(plainDatabase, "CREATE TABLE t (x)");
    // A directory with a budget's name, which must be refused like any other source that is not a
    // budget.
    QDir(dir.path()).mkdir(QStringLiteral("folder.bgd"));

    const struct {
        const char* name;
        QString path;
    } refused[] = {
        {"random bytes", file("random.bgd", noise)},
        {"empty", file("empty.bgd", {})},
        {"a directory", path(QStringLiteral("folder.bgd"))},
        {"missing", path(QStringLiteral("missing.bgd"))},
        {"damaged", damaged},
        {"no expense table", noExpenses},
        {"a database of other tables", plainDatabase},
    };
    for (const auto& source : refused) {
        SCOPED_TRACE(source.name);
        // The refusal is caught so its details can be checked; reaching ADD_FAILURE means nothing
        // was thrown.
        try {
            importExpenses(target, source.path);
            ADD_FAILURE() << "imported";
        } catch (const ImportSourceRefused& error) {
            EXPECT_TRUE(error.notABudget()) << error.description().toStdString();
            // Only a budget whose pages cannot be read has a reason to tell.
            EXPECT_EQ(error.damaged(), source.path == damaged) << error.description().toStdString();
            if (error.damaged()) {
                EXPECT_FALSE(error.description().isEmpty());
            }
        }
        EXPECT_EQ(contentOf(target), before);
        // A damaged source must not mark the target as damaged.
        EXPECT_FALSE(target.isDamaged());
    }
}

TEST_F(ImportTest, ExpensesOutOfFormAreRefusedAndOddButValidOnesImported)
{
    Database target = createBudget(path(QStringLiteral("target.bgd")));
    insertRows(target, {Bus});
    const QStringList before = contentOf(target);

    // Sources made by other tools, without the program's checks.
    const char* const ForeignSchema =
        "CREATE TABLE \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville);"
        "CREATE TABLE Mode (Mode TEXT);"
        "CREATE TABLE \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\", Commerce1, Commerce2, Commerce3,"
        " Commerce4, Commerce5, Ville1, Ville2, Ville3, Ville4, Ville5, MontAveMois, MontMaxMois, MessAveMois,"
        " MessMaxMois);"
        "CREATE TABLE Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois);"
        "CREATE TABLE Revenus (Source, Description, DateRevenus, Montant);"
        "CREATE TABLE Password (Password);";
    const auto foreign = [&](const char* name, const QByteArray& rows) {
        const QString file = path(QString::fromLatin1(name));
        runSql(file, (QByteArray(ForeignSchema) + rows).constData());
        return file;
    };
    // 51 characters quoted as an SQL literal, one over the 50 allowed by the refusals.
    const QByteArray longName = "'" + QByteArray(51, 'x') + "'";
    // In the long-category case this valid row comes first, so the refusal must name the later
    // row, the first one out of form.
    const QByteArray valid = "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-01-01', 100, 'Cash', NULL, NULL, NULL);";

    // Each refusal names the first expense out of form as a person sees it, and what is wrong with it.
    const QString x51(51, QLatin1Char('x'));
    const struct {
        const char* name;
        QString path;
        QString refusal; // after the source's path
    } outOfForm[] = {
        {"a category of 51 characters",
         foreign("long.bgd", valid + "INSERT INTO \"Dépenses\" VALUES (" + longName + ", '2026-01-01', 1, 'Cash', NULL, NULL, NULL)"),
         " dated 2026-01-01, amount 0.00$, category " + x51 + ", cannot be imported: its category is longer than 50 characters."},
        {"a mode of 51 characters",
         foreign("longmode.bgd", "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-01-01', 1, " + longName + ", NULL, NULL, NULL)"),
         " dated 2026-01-01, amount 0.00$, category Food, cannot be imported: its payment mode is longer than 50 characters."},
        {"a day that is not on the calendar",
         foreign("day.bgd", "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-02-30', 1, 'Cash', NULL, NULL, NULL)"),
         " dated 2026-02-30, amount 0.00$, category Food, cannot be imported: its date is not a day of the calendar written YYYY-MM-DD."},
        {"a date in another form",
         foreign("form.bgd", "INSERT INTO \"Dépenses\" VALUES ('Food', '3/2/2026', 123400, 'Cash', NULL, NULL, NULL)"),
         " dated 3/2/2026, amount 12.34$, category Food, cannot be imported: its date is not a day of the calendar written YYYY-MM-DD."},
        {"an amount with a fraction",
         foreign("real.bgd", "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-01-01', 1.5, 'Cash', NULL, NULL, NULL)"),
         " dated 2026-01-01, amount 1.5, category Food, cannot be imported: its amount is not a whole number of ten-thousandths."},
        {"an amount as text",
         foreign("text.bgd", "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-01-01', '12', 'Cash', NULL, NULL, NULL)"),
         " dated 2026-01-01, amount 12, category Food, cannot be imported: its amount is not a whole number of ten-thousandths."},
        {"an empty category",
         foreign("empty.bgd", "INSERT INTO \"Dépenses\" VALUES ('', NULL, 1, 'Cash', NULL, NULL, NULL)"),
         " dated none, amount 0.00$, category empty, cannot be imported: its category is empty."},
        {"a store that is not a text",
         foreign("store.bgd", "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-01-01', 10000, 'Cash', NULL, x'00', NULL)"),
         " dated 2026-01-01, amount 1.00$, category Food, cannot be imported: its store is not a text."},
    };
    for (const auto& source : outOfForm) {
        SCOPED_TRACE(source.name);
        try {
            importExpenses(target, source.path);
            ADD_FAILURE() << "imported";
        } catch (const ImportSourceRefused& error) {
            // These sources are budgets; only one of their expenses is refused.
            EXPECT_FALSE(error.notABudget());
            EXPECT_EQ(error.description(), "The expense of " + source.path + source.refusal);
        }
        EXPECT_EQ(contentOf(target), before);
    }

    // Apostrophes, far dates, extra tables and a trigger (never run) are
    // ordinary content of a budget.
    const QString odd = foreign(
        "odd.bgd",
        "INSERT INTO \"Dépenses\" VALUES ('Kid''s toys', '1850-06-01', -500, 'O''Brien card', 'it''s', '', NULL);"
        "INSERT INTO \"Dépenses\" VALUES ('Food', '2999-12-31', 0, 'Cash', NULL, NULL, 'Saint-Étienne');"
        "CREATE TABLE extra (x);"
        "CREATE TRIGGER hostile AFTER INSERT ON extra BEGIN DELETE FROM \"Dépenses\"; END;");
    // Two rows are added; the table and trigger in the source do not change what is imported.
    const ImportResult result = importExpenses(target, odd);
    EXPECT_EQ(result.added, 2);
    const std::vector<Row> rows = rowsOf(target);
    ASSERT_EQ(rows.size(), 3u);
    // The doubled apostrophes are SQL escapes and arrive as single ones. The store's empty text
    // stays empty text and the NULL city stays NULL.
    EXPECT_EQ(rows[1], (Row{"Kid's toys", "1850-06-01", -500, "O'Brien card", "it's", QString(), std::nullopt}));
    // The accented city name comes through unchanged.
    EXPECT_EQ(rows[2].city, QStringLiteral("Saint-Étienne"));
}

TEST_F(ImportTest, TheBudgetItselfIsRefusedWhateverThePathThatNamesIt)
{
    const QString budgetFile = budgetWith(QStringLiteral("home.bgd"), {Bus, Bus});
    Database target = openBudget(budgetFile);
    const QStringList before = contentOf(target);

    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(QFile::link(budgetFile, path(QStringLiteral("link.bgd"))));
    ASSERT_EQ(::link(QFile::encodeName(budgetFile).constData(),
                     QFile::encodeName(path(QStringLiteral("hard.bgd"))).constData()),
              0);
    // A symbolic link, a hard link, a path through .. and one through . all name the open budget's
    // own file.
    for (const QString& spelling : {path(QStringLiteral("link.bgd")), path(QStringLiteral("hard.bgd")),
                                    path(QStringLiteral("sub/../home.bgd")), path(QStringLiteral("./home.bgd"))}) {
        SCOPED_TRACE(spelling.toStdString());
        // The check must see through each spelling to the same file, not compare the path strings.
        EXPECT_TRUE(isSameFile(spelling, target.fileName()));
        EXPECT_THROW(importExpenses(target, spelling), ImportSourceRefused);
        EXPECT_EQ(contentOf(target), before);
    }
    // A copy is another file.
    ASSERT_TRUE(QFile::copy(budgetFile, path(QStringLiteral("copy.bgd"))));
    EXPECT_FALSE(isSameFile(path(QStringLiteral("copy.bgd")), target.fileName()));
    // The copy is accepted, and it adds nothing because each expense already has its match (k = j
    // = 2 for Bus).
    EXPECT_EQ(importExpenses(target, path(QStringLiteral("copy.bgd"))).added, 0);
}

TEST_F(ImportTest, ACancelOrAFailureInTheMiddleLeavesTheBudgetAsItWas)
{
    const QString source = budgetWith(QStringLiteral("source.bgd"), {});
    // 20000 expenses make the import call its callback several times, so it can be stopped after a
    // given call.
    testing_support::addManyExpenses(source, 20000);
    Database target = createBudget(path(QStringLiteral("target.bgd")));
    insertRows(target, {Bus, Food, Rent});
    const QStringList before = contentOf(target);

    // The callback returns false on call number stopAt; with stopAt 1 the very first call refuses.
    for (const int stopAt : {1, 3, 8}) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        EXPECT_THROW(importExpenses(target, source, [&] { return ++calls < stopAt; }), ImportCancelled);
        // The import stops at the first refusal and does not call the callback again.
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(contentOf(target), before);
    }
    int calls = 0;
    // An exception thrown by the callback reaches the caller as ImportCancelled, and the budget is
    // left as it was.
    EXPECT_THROW(importExpenses(target, source, [&]() -> bool {
                     if (++calls == 4)
                         throw std::runtime_error("injected");
                     return true;
                 }),
                 ImportCancelled);
    EXPECT_EQ(contentOf(target), before);

    // The import then works as a whole.
    int progress = 0;
    EXPECT_EQ(importExpenses(target, source, [&] { return ++progress > 0; }).added, 20000);
    // The callback ran more than three times, so the earlier stops did happen in the middle of the
    // import.
    EXPECT_GT(progress, 3);
}

TEST_F(ImportTest, AFullDiskOrAReadOnlyBudgetChangesNothing)
{
    const QString source = budgetWith(QStringLiteral("source.bgd"), {});
    testing_support::addManyExpenses(source, 20000);

    {
        const QString file = budgetWith(QStringLiteral("readonly.bgd"), {Bus});
        Database readOnly = openBudgetForReading(file);
        // A budget opened for reading refuses the import with DbError, and its rows stay as they
        // were.
        EXPECT_THROW(importExpenses(readOnly, source), DbError);
        EXPECT_EQ(rowsOf(readOnly), std::vector<Row>{Bus});
    }

    // The read-only check above has already run when the test is skipped here.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system needs root to mount";
    const QString small = path(QStringLiteral("small"));
    QDir().mkpath(small);
    // 400k is expected to be too small for the 20000 imported expenses, which the DbError expected
    // below relies on.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=400k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The destructor unmounts on every way out, failed ASSERTs included. It is declared before
    // target, so target is destroyed, and the file closed, before the unmount.
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{small};
    const QString file = QDir(small).filePath(QStringLiteral("budget.bgd"));
    {
        Database db = createBudget(file);
        insertRows(db, {Bus, Food});
    }
    Database target = openBudget(file);
    const QStringList before = contentOf(target);
    EXPECT_THROW(importExpenses(target, source), DbError);
    EXPECT_FALSE(target.isDamaged());
    EXPECT_EQ(contentOf(target), before);
    // Closing and reading the file again checks what is on the disk, not only what the open
    // connection shows.
    target.close();
    EXPECT_EQ(contentOf(openBudgetForReading(file)), before);
}

// Inside a larger command the merge is a part of it: undone with it, kept
// with it.
TEST_F(ImportTest, InsideALargerCommandTheMergeFollowsIt)
{
    const QString source = budgetWith(QStringLiteral("source.bgd"), {Bus, Food});
    Database target = createBudget(path(QStringLiteral("target.bgd")));
    insertRows(target, {Rent});
    const QStringList before = contentOf(target);
    {
        Transaction command(target);
        EXPECT_EQ(importExpenses(target, source).added, 2);
        // The import leaves the outer transaction open rather than ending it.
        EXPECT_TRUE(target.inTransaction());
    }
    // The transaction was destroyed without a commit, and the merge was undone with it.
    EXPECT_EQ(contentOf(target), before);
    {
        Transaction command(target);
        EXPECT_EQ(importExpenses(target, source).added, 2);
        command.commit();
    }
    // After the commit, every source row is present, so nothing more is added.
    EXPECT_EQ(importExpenses(target, source).added, 0);
}

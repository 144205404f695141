/*
 * Tests the budget file layer: creating and opening budgets, the schema's text limits and name
 * collation, accepting files other tools wrote with equivalent tables, refusing files that are not
 * budgets, monthly follow-up rows, status totals, compaction and the time limit on a statement.
 * Each test makes its files in the fixture's temporary directory, often writing raw SQLite files
 * with writeForeignDatabase so that the program's creation code is bypassed. Results are checked
 * through the public calls and then through the files themselves: their bytes, inodes, owners and
 * permissions. The compaction tests use a temporary n_budget.mbd beside the budget and check that
 * it never remains afterwards.
 */
#include "budget/BudgetFile.h"
#include "budget/Compaction.h"
#include "budget/Planning.h"
#include "budget/Schema.h"
#include "budget/Totals.h"
#include "support/DamagedBudget.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace budget;

namespace {

// Each test gets a fresh temporary directory that is removed with the fixture.
class BudgetFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Defaults to test.bgd; tests that need several files pass their own names.
    QString path(const QString& name = QStringLiteral("test.bgd")) const { return dir.filePath(name); }

    // Reads the first integer of the first row; callers pass queries that return one row.
    static qint64 count(const Database& db, const QString& sql)
    {
        Statement s = db.prepare(sql);
        s.next();
        return s.integer(0);
    }

    // A plain SQLite file made without the program.
    void writeForeignDatabase(const QString& file, const char* sql)
    {
        // sqlite3_open creates the file when it is missing, and sqlite3_exec runs every statement
        // in sql in turn; the message streamed on failure names what SQLite rejected.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
};


} // namespace

// For every layout the field names, read in order, must equal the declared list, and the table
// must start empty; creating over an existing path must throw.
TEST_F(BudgetFileTest, NewBudgetHasTheSixTablesInOrderAndNoRows)
{
    Database db = createBudget(path());
    for (const TableLayout& table : budgetTables()) {
        Statement info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        info.bind(1, table.name);
        QStringList fields;
        while (info.next())
            fields << info.text(0);
        EXPECT_EQ(fields, table.fields) << table.name.toStdString();
        // Here the name has to be pasted in double quotes, since a table name cannot be bound and
        // these names contain spaces and accents.
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name)), 0);
    }
    EXPECT_THROW(createBudget(path()), DbError) << "an existing file is never overwritten";
}

// A category given only its name must get zero for both limits, the two default messages, and null
// for Dernier mode and Commerce1.
TEST_F(BudgetFileTest, NewCategoryTakesTheDefaults)
{
    Database db = createBudget(path());
    db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')"));
    Statement row = db.prepare(QStringLiteral(
        "SELECT MontAveMois, MontMaxMois, MessAveMois, MessMaxMois, \"Dernier mode\", Commerce1 FROM \"Type de dépenses\""));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.money(0), Money());
    EXPECT_EQ(row.money(1), Money());
    EXPECT_EQ(row.text(2), "Warning.");
    EXPECT_EQ(row.text(3), "Your limit as been reached.");
    EXPECT_TRUE(row.isNull(4));
    EXPECT_TRUE(row.isNull(5));
}

// CASH collides with Cash and ÉPICERIE with épicerie, while Épicerie fine is another name. The
// final count shows an equality query matches épicerie alone under the column's collation.
TEST_F(BudgetFileTest, NamesAreUniqueWithoutRegardToCaseAccentsIncluded)
{
    Database db = createBudget(path());
    auto insertMode = [&](const QString& name) { db.prepare("INSERT INTO Mode (Mode) VALUES (?1)").bindAll(name).run(); };
    auto insertCategory = [&](const QString& name) {
        db.prepare("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES (?1)").bindAll(name).run();
    };
    insertMode("Cash");
    EXPECT_THROW(insertMode("CASH"), DbError);
    insertCategory(QStringLiteral("épicerie"));
    EXPECT_THROW(insertCategory(QStringLiteral("ÉPICERIE")), DbError);
    insertCategory(QStringLiteral("Épicerie fine"));
    EXPECT_EQ(count(db, "SELECT count(*) FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'ÉPICERIE'"), 1);
}

// The names' collation orders as their case-folded text does, wherever two
// names part: in ASCII, inside an accented letter, or after equal accented
// letters of another case.
TEST_F(BudgetFileTest, NamesCompareAsTheirCaseFoldedText)
{
    // The CASE turns the collation's answer into -1, 0 or 1; the collation is named from
    // NameCollation so the test uses the program's own.
    Database db = createBudget(path());
    Statement compare = db.prepare(QStringLiteral("SELECT CASE WHEN ?1 = ?2 COLLATE %1 THEN 0 WHEN ?1 < ?2 COLLATE %1 "
                                                  "THEN -1 ELSE 1 END")
                                       .arg(QString::fromLatin1(NameCollation)));
    // The pairs part in ASCII, inside an accented letter, after equal accented letters of another
    // case, in Greek, with ß, and against the empty string; the expected order is whatever
    // QString::toCaseFolded gives.
    const std::vector<std::pair<QString, QString>> pairs = {
        {"Cash", "cASH"},           {"Café Bleu", "CAFÉ BLEU"},       {"Café Bleu", "Café Noir"},
        {"Café", "Cafè"},           {"Saint-Rémi", "saint-rémy"},     {"Épicerie", "épicerie fine"},
        {"Épicerie fine", "ÉPICERIE FINE"}, {"éa", "Éb"},             {"été", "ÉTÉ"},
        {"Zoé", "zoe"},             {"Straße", "STRASSE"},           {"Ωmega", "ωMEGA"},
        {"a", "á"},                 {"", "é"},                        {"ÅB", "åa"},
    };
    for (const auto& [left, right] : pairs) {
        // Each pair is tried both ways round, so swapping the two must also flip the sign of the
        // answer.
        for (const auto& [a, b] : {std::pair(left, right), std::pair(right, left)}) {
            const int folded = a.toCaseFolded().compare(b.toCaseFolded());
            // reset is needed before the statement can be bound and stepped again.
            compare.reset();
            compare.bindAll(a, b);
            ASSERT_TRUE(compare.next());
            // (folded > 0) - (folded < 0) reduces compare's value to its sign: 5 gives 1 - 0 = 1,
            // -3 gives 0 - 1 = -1.
            EXPECT_EQ(compare.integer(0), (folded > 0) - (folded < 0)) << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST_F(BudgetFileTest, TextLimitsAndEmptyTextRules)
{
    Database db = createBudget(path());
    // The positional insert fills all seven fields of Dépenses; only the category and description
    // change.
    auto insertExpense = [&](const std::optional<QString>& category, const std::optional<QString>& description) {
        db.prepare("INSERT INTO \"Dépenses\" VALUES (?1, '2026-03-01', 10000, 'Cash', ?2, NULL, NULL)")
            .bindAll(category, description)
            .run();
    };
    // 50 characters is the longest category accepted and 51 is refused; further down, a
    // description of 256 characters is refused.
    insertExpense(QString(50, 'x'), std::nullopt);
    EXPECT_THROW(insertExpense(QString(51, 'x'), std::nullopt), DbError);
    EXPECT_THROW(insertExpense(QString(), std::nullopt), DbError) << "an empty category is refused";
    insertExpense(std::nullopt, QString()) /* Null category, empty description: both allowed */;
    EXPECT_THROW(insertExpense("Food", QString(256, 'd')), DbError);
    EXPECT_EQ(count(db, "SELECT count(*) FROM \"Dépenses\" WHERE Description IS NULL"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM \"Dépenses\" WHERE Description = ''"), 1);
    // SEPTEMBER, nine letters, is the longest month the Suivi check allows, and it must be
    // accepted.
    db.prepare("INSERT INTO Suivi VALUES ('Food', 1998, ?1, NULL, 0)").bindAll(QStringLiteral("SEPTEMBER")).run();
}

// The foreign schema must open and accept writes; VISA finding the inserted Visa shows names
// compare without case even in a file the program did not create.
TEST_F(BudgetFileTest, OpensAFileMadeByAnotherToolWithTheSameTables)
{
    writeForeignDatabase(path(), testing_support::ForeignBudgetSchema);
    Database db = openBudget(path());
    db.exec("INSERT INTO Mode VALUES ('Visa')");
    EXPECT_EQ(count(db, "SELECT count(*) FROM Mode WHERE Mode = 'VISA'"), 1);
}

// Other tools declare the fields their own way; a declared type is refused
// only when it would change what the program stores.
TEST_F(BudgetFileTest, DeclaredTypesAreRefusedOnlyWhenTheyWouldChangeStoredValues)
{
    // Each case swaps one declaration in the foreign schema. By SQLite type affinity, NUMERIC,
    // BIGINT or no type keep integers as written and VARCHAR or no type keeps text, so those open;
    // REAL or DOUBLE would turn amounts into reals, TEXT or VARCHAR would turn numbers into text,
    // and NUMERIC or DECIMAL would turn numeric-looking text into numbers, so those are refused.
    const struct {
        const char* from;
        const char* to;
        bool opens;
    } cases[] = {
        {"Montant INTEGER);", "Montant NUMERIC);", true},
        {"Montant INTEGER);", "Montant);", true},
        {"Montant INTEGER);", "Montant BIGINT);", true},
        {"Source TEXT,", "Source VARCHAR(50),", true},
        {"Source TEXT,", "Source,", true},
        {"Montant INTEGER);", "Montant REAL);", false},
        {"Montant INTEGER);", "Montant DOUBLE PRECISION);", false},
        {"Montant INTEGER);", "Montant TEXT);", false},
        {"\"Année\" INTEGER,", "\"Année\" VARCHAR(4),", false},
        {"Source TEXT,", "Source NUMERIC,", false},
        {"Commerce1 TEXT,", "Commerce1 DECIMAL(10,2),", false},
    };
    int index = 0;
    for (const auto& c : cases) {
        QString schema = QString::fromUtf8(testing_support::ForeignBudgetSchema);
        // lastIndexOf replaces only the last occurrence, leaving any earlier table that declares
        // the same field unchanged.
        const qsizetype at = schema.lastIndexOf(QString::fromUtf8(c.from));
        ASSERT_GE(at, 0) << c.from;
        schema.replace(at, qsizetype(std::strlen(c.from)), QString::fromUtf8(c.to));
        // Each case writes its own numbered file, so no case meets tables an earlier one created.
        const QString file = path(QStringLiteral("types%1.bgd").arg(++index));
        writeForeignDatabase(file, schema.toUtf8().constData());
        if (c.opens)
            EXPECT_NO_THROW(openBudget(file)) << c.to;
        else
            EXPECT_THROW(openBudget(file), DbError) << c.to;
    }
}

// Other tools spell the program's own tables their own way: the schema is
// compared by meaning, and a file refused says which difference refuses it.
TEST_F(BudgetFileTest, TheProgramsTablesAsOtherToolsSpellThemOpenOrSayWhyNot)
{
    // The program's schema, with NOCASE where the program declares its own collation.
    const QString own = schemaStatements().join(QStringLiteral(";\n")).replace(QString::fromLatin1(NameCollation),
                                                                                QStringLiteral("NOCASE"));
    // Each case replaces one piece of the program's own schema; an empty refusal means the file
    // must open, otherwise the OpenRefusal description must match word for word. Renamed, split,
    // reformatted or dropped checks and a changed constant default open; a tighter, added or
    // logically different check, a REAL amount or a computed default is refused. The first case
    // changes nothing, so the program's schema with NOCASE opens.
    const struct {
        const char* from;
        const char* to;
        const char* refusal; // empty: the file opens
    } cases[] = {
        {"", "", ""},
        {"\"Montant\" INTEGER", "\"Montant\" NUMERIC", ""},
        {"\"Montant\" INTEGER", "\"Montant\"", ""},
        {"DEFAULT 'Warning.'", "DEFAULT 'Attention !'", ""},
        {"CHECK(length(\"Catégorie\") <= 50 AND \"Catégorie\" <> '')",
         "CONSTRAINT named CHECK ( LENGTH(Catégorie)<=50 ) CHECK(((\"Catégorie\" != ''))) /* a note */", ""},
        {"CHECK(length(\"Password\") <= 10 AND \"Password\" <> '')", "", ""},
        {"CHECK(length(\"Catégorie\") <= 50", "CHECK(length(\"Catégorie\") <= 20",
         "The table Dépenses holds a check the program does not make: length(\"Catégorie\") <= 20"},
        {"\"Montant\" INTEGER", "\"Montant\" INTEGER CHECK(\"Montant\" > 0)",
         "The table Dépenses holds a check the program does not make: \"Montant\" > 0"},
        {"CHECK(length(\"Mois\") <= 9 AND \"Mois\" <> '')", "CHECK(length(\"Mois\") <= 9 OR \"Mois\" <> '')",
         "The table Suivi holds a check the program does not make: length(\"Mois\") <= 9 OR \"Mois\" <> ''"},
        {"\"Montant\" INTEGER", "\"Montant\" REAL",
         "The field Montant of the table Dépenses is declared as REAL, which would change what is stored in it."},
        {"DEFAULT 'Warning.'", "DEFAULT (random())", "The table Type de dépenses has a computed default."},
    };
    int index = 0;
    for (const auto& c : cases) {
        QString schema = own;
        // *c.from is empty only for the first case, which skips the replace.
        if (*c.from) {
            ASSERT_TRUE(schema.contains(QString::fromUtf8(c.from))) << c.from;
            schema.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        }
        const QString file = path(QStringLiteral("spelling%1.bgd").arg(++index));
        // The joined statements have no semicolon after the last one, so one is added before they
        // run.
        writeForeignDatabase(file, (schema + QLatin1Char(';')).toUtf8().constData());
        if (!*c.refusal) {
            EXPECT_NO_THROW(openBudget(file)) << c.to;
            continue;
        }
        try {
            openBudget(file);
            ADD_FAILURE() << "opened: " << c.to;
        } catch (const OpenRefusal& refusal) {
            EXPECT_EQ(refusal.description(), QString::fromUtf8(c.refusal)) << c.to;
        }
    }
}

// Seven kinds of file plus a directory: missing, plain text, zero bytes, an unrelated database, a
// renamed field, a view where a table belongs, and overwritten pages; each must throw DbError.
TEST_F(BudgetFileTest, RefusesWhatIsNotABudget)
{
    QFile text(path("text.bgd"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is not a database at all, only some text.\n");
    text.close();
    // The unnamed QFile closes at the end of the statement, leaving a zero-length file.
    QFile(path("empty.bgd")).open(QIODevice::WriteOnly);
    writeForeignDatabase(path("other.bgd"), "CREATE TABLE t (x)");
    QString wrongFields = QString::fromUtf8(testing_support::ForeignBudgetSchema);
    wrongFields.replace("Source TEXT", "Origin TEXT");
    writeForeignDatabase(path("fields.bgd"), wrongFields.toUtf8().constData());
    QString viewInsteadOfTable = QString::fromUtf8(testing_support::ForeignBudgetSchema);
    viewInsteadOfTable.replace("CREATE TABLE Password (Password TEXT);", "CREATE VIEW Password AS SELECT 'x' AS Password;");
    writeForeignDatabase(path("view.bgd"), viewInsteadOfTable.toUtf8().constData());

    // A damaged file: a budget whose pages after the header are overwritten.
    createBudget(path("damaged.bgd")).close();
    QFile damaged(path("damaged.bgd"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Offset 100 is just past SQLite's 100-byte file header, so the header still reads as a
    // database while 4000 bytes of pages after it become 0xFF.
    damaged.seek(100);
    damaged.write(QByteArray(4000, '\xff'));
    damaged.close();

    for (const char* name : {"missing.bgd", "text.bgd", "empty.bgd", "other.bgd", "fields.bgd", "view.bgd", "damaged.bgd"})
        EXPECT_THROW(openBudget(path(name)), DbError) << name;
    EXPECT_THROW(openBudget(dir.path()), DbError) << "a directory";
}

// The stored trigger would add a log row on every insert into Mode; the log must stay empty after
// such an insert.
TEST_F(BudgetFileTest, OpeningRunsNothingStoredInTheFile)
{
    QString schema = QString::fromUtf8(testing_support::ForeignBudgetSchema);
    schema += "CREATE TABLE log (x); CREATE TRIGGER spy AFTER INSERT ON Mode BEGIN INSERT INTO log VALUES (1); END;";
    writeForeignDatabase(path(), schema.toUtf8().constData());
    Database db = openBudget(path());
    db.exec("INSERT INTO Mode VALUES ('Cash')");
    EXPECT_EQ(count(db, "SELECT count(*) FROM log"), 0);
}

// resolvedBudgetPath must give the target's canonical path, and opening through the link must
// work.
TEST_F(BudgetFileTest, FollowsASymbolicLinkToTheRealFile)
{
    createBudget(path("real.bgd")).close();
    ASSERT_TRUE(QFile::link(path("real.bgd"), path("link.bgd")));
    EXPECT_EQ(resolvedBudgetPath(path("link.bgd")), QFileInfo(path("real.bgd")).canonicalFilePath());
    EXPECT_NO_THROW(openBudget(path("link.bgd")));
}

// With no category nothing is added. With two, calling twice still adds two rows, each with
// MontMaxMois 0 and MontAveMois null. A third category added later gets no row for a month that
// already has rows, and a new month gets one row per category, so 2 + 3 = 5.
TEST_F(BudgetFileTest, EnsureMonthFollowUpAddsOneRowPerCategoryOnce)
{
    Database db = createBudget(path());
    EnsureMonthFollowUp(db, "MARCH", 2026);
    EXPECT_EQ(count(db, "SELECT count(*) FROM Suivi"), 0) << "no category, no row";
    db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food'), ('Car')");
    EnsureMonthFollowUp(db, "MARCH", 2026);
    EnsureMonthFollowUp(db, "MARCH", 2026);
    EXPECT_EQ(count(db, "SELECT count(*) FROM Suivi WHERE \"Année\" = 2026 AND Mois = 'MARCH' AND MontMaxMois = 0"
                        " AND MontAveMois IS NULL"),
              2);
    db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Books')");
    EnsureMonthFollowUp(db, "MARCH", 2026);
    EXPECT_EQ(count(db, "SELECT count(*) FROM Suivi"), 2) << "a month that has rows is left alone";
    EnsureMonthFollowUp(db, "APRIL", 2026);
    EXPECT_EQ(count(db, "SELECT count(*) FROM Suivi"), 5);
}

// Budgets made by other tools may spell the month in any letter case.
TEST_F(BudgetFileTest, EnsureMonthFollowUpFindsTheMonthWhateverItsLetterCase)
{
    // Each spelling gets its own file; one stored row for December in any letter case counts as
    // the month being present, so Car gets no row and the total stays 1.
    for (const char* stored : {"December", "december", "DECEMBER", "dEcEmBeR"}) {
        Database db = createBudget(path(QString::fromLatin1(stored) + ".bgd"));
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food'), ('Car')");
        db.prepare("INSERT INTO Suivi VALUES ('Food', 2026, ?1, NULL, 0)").bindAll(QString::fromLatin1(stored)).run();
        EnsureMonthFollowUp(db, "DECEMBER", 2026);
        EXPECT_EQ(count(db, "SELECT count(*) FROM Suivi"), 1) << stored;
    }
}

TEST_F(BudgetFileTest, CompactionReplacesTheBudgetWithItsCompactedCopy)
{
    // Filling and dropping a table of 2000 blobs of 500 bytes leaves about 1000000 bytes of free
    // pages, so the compacted file must come out smaller. CompactBudget closes the given
    // connection and removes its temporary file, and reopening shows the 123400 amount kept.
    Database db = createBudget(path());
    db.exec("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement)"
            " VALUES ('Food', '2026-03-01', 123400, 'Cash')");
    db.exec("CREATE TABLE filler (x); INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
            " WHERE i < 2000) SELECT randomblob(500) FROM n; DROP TABLE filler;");
    const qint64 before = QFileInfo(path()).size();
    EXPECT_TRUE(CompactBudget(db, path(), path("n_budget.mbd")));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path("n_budget.mbd")));
    EXPECT_LT(QFileInfo(path()).size(), before);
    Database reopened = openBudget(path());
    // count reads any single integer, here the stored amount.
    EXPECT_EQ(count(reopened, "SELECT Montant FROM \"Dépenses\""), 123400);
}

// Compacting a budget that is already compact would copy and check every
// page to write the same file again: it is left as it is, unless pages were
// freed meanwhile (here by another program's connection).
TEST_F(BudgetFileTest, CompactionLeavesAnUnchangedCompactBudgetAsItIs)
{
    {
        // The first compaction leaves a compact file whose inode and bytes are recorded below.
        Database db = createBudget(path());
        db.exec("INSERT INTO Mode VALUES ('Cash')");
        ASSERT_TRUE(CompactBudget(db, path(), path("n_budget.mbd")));
    }
    // The inode tells whether the budget was replaced: an untouched file keeps it, a compacted
    // copy put in its place has a new one.
    const auto inode = [this] {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
        return status.st_ino;
    };
    const ino_t compacted = inode();
    const QByteArray bytes = testing_support::fileBytes(path());
    {
        Database db = openBudget(path());
        // On an unchanged compact budget, compaction still reports success and closes the
        // connection, yet the file keeps its inode and bytes.
        EXPECT_TRUE(CompactBudget(db, path(), path("n_budget.mbd")));
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(inode(), compacted);
        EXPECT_EQ(testing_support::fileBytes(path()), bytes);
        EXPECT_FALSE(QFileInfo::exists(path("n_budget.mbd")));
    }
    {
        Database db = openBudget(path());
        // A second connection frees about 250000 bytes of pages (500 blobs of 500 bytes) and
        // closes; this time compaction must replace the file, giving a new inode and a smaller
        // size, with the Mode row kept.
        Database other = openBudget(path());
        other.exec("CREATE TABLE filler (x); INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT"
                   " i + 1 FROM n WHERE i < 500) SELECT randomblob(500) FROM n; DROP TABLE filler;");
        other.close();
        const qint64 withFreePages = QFileInfo(path()).size();
        EXPECT_TRUE(CompactBudget(db, path(), path("n_budget.mbd")));
        EXPECT_NE(inode(), compacted);
        EXPECT_LT(QFileInfo(path()).size(), withFreePages);
        EXPECT_EQ(count(openBudget(path()), "SELECT count(*) FROM Mode"), 1);
    }
}

TEST_F(BudgetFileTest, CompactionFailuresLeaveTheBudgetIntact)
{
    // A temporary file that a running compaction holds: compaction is
    // skipped and the file left to its owner.
    {
        Database db = createBudget(path());
        db.exec("INSERT INTO Mode VALUES ('Cash')");
        QFile held(path("n_budget.mbd"));
        ASSERT_TRUE(held.open(QIODevice::WriteOnly));
        held.write("being written");
        held.flush();
        // The exclusive flock on the temporary file stands for a compaction in progress;
        // CompactBudget must return false and leave that file's contents as they are.
        ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        EXPECT_FALSE(CompactBudget(db, path(), path("n_budget.mbd")));
        EXPECT_EQ(testing_support::fileBytes(path("n_budget.mbd")), "being written");
        EXPECT_EQ(count(openBudget(path()), "SELECT count(*) FROM Mode"), 1);
        held.close();
        QFile::remove(path("n_budget.mbd"));
    }
    // A temporary path that cannot be written: nothing is left behind.
    {
        Database db = openBudget(path());
        // The temporary file cannot be created in directories that do not exist; compaction
        // returns false and the budget keeps its row.
        EXPECT_FALSE(CompactBudget(db, path(), dir.filePath("no/such/dir/n_budget.mbd")));
        EXPECT_EQ(count(openBudget(path()), "SELECT count(*) FROM Mode"), 1);
    }
    // A read-only budget stays read-only (it is skipped, or for a user who
    // may write it anyway its copy keeps the permissions).
    {
        // The return value is not checked, since skipping and compacting are both allowed; only
        // the missing owner write bit and the row are checked afterwards.
        QFile::setPermissions(path(), QFile::ReadOwner);
        Database db = openBudget(path());
        CompactBudget(db, path(), path("n_budget.mbd"));
        EXPECT_EQ(QFileInfo(path()).permissions() & QFile::WriteOwner, 0);
        EXPECT_EQ(count(openBudget(path()), "SELECT count(*) FROM Mode"), 1);
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A compaction that was killed leaves its temporary file, which no program
// holds any more: the next compaction removes it and goes on.
TEST_F(BudgetFileTest, CompactionRemovesTheTemporaryFileOfAKilledOne)
{
    Database db = createBudget(path());
    db.exec("INSERT INTO Mode VALUES ('Cash')");
    // Both the temporary file and its -journal are written without any lock and closed at the end
    // of each loop pass; compaction must remove both and still succeed.
    for (const QString& leftover : {path("n_budget.mbd"), path("n_budget.mbd-journal")}) {
        QFile stale(leftover);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left over by a killed compaction");
    }
    EXPECT_TRUE(CompactBudget(db, path(), path("n_budget.mbd")));
    EXPECT_FALSE(QFileInfo::exists(path("n_budget.mbd")));
    EXPECT_FALSE(QFileInfo::exists(path("n_budget.mbd-journal")));
    EXPECT_EQ(count(openBudget(path()), "SELECT count(*) FROM Mode"), 1);
}

TEST_F(BudgetFileTest, StatusTotalsUseTheDateRanges)
{
    Database db = createBudget(path());
    db.exec("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES"
            " ('Food', '2025-12-31', 10000, 'Cash'), ('Food', '2026-01-10', 12345000, 'Cash'),"
            " ('Food', '2026-03-02', 1000000, 'Cash'), ('Food', '2026-03-31', 70000, 'Cash'),"
            " ('Food', '2026-04-01', 200000, 'Cash'), ('Food', '2026-12-31', 30000, 'Cash'),"
            " ('Food', '2027-05-01', 50000, 'Cash')");
    db.exec("INSERT INTO Revenus VALUES ('Work', NULL, '2026-02-01', 20000000), ('Work', NULL, '2027-03-01', 10000)");
    // The expected figures show stored amounts are ten-thousandths: the 2026 expenses 12345000 +
    // 1000000 + 70000 + 200000 + 30000 = 13645000 give 1364.50, March's 1000000 + 70000 give 107,
    // and the rows of 2025 and 2027 fall outside the year. The February income gives 2000 for the
    // year and nothing for March.
    const StatusTotals totals = computeStatusTotals(db, QDate(2026, 3, 15));
    EXPECT_EQ(totals.yearExpenses, Money::parse("1364.50")) << "1 January to 31 December, no other year";
    EXPECT_EQ(totals.monthExpenses, Money::parse("107")) << "the first to the last of the month, nothing later";
    EXPECT_EQ(totals.yearIncome, Money::parse("2000"));
    EXPECT_EQ(totals.monthIncome, Money());
    // FOOD finds Food, and only the 2 March expense lies between 1 and 15 March, giving 100; Car,
    // with no expenses there, gives an empty optional, not zero.
    EXPECT_EQ(categorySpending(db, "FOOD", QDate(2026, 3, 1), QDate(2026, 3, 15)), Money::parse("100"));
    EXPECT_FALSE(categorySpending(db, "Car", QDate(2026, 3, 1), QDate(2026, 3, 15)).has_value());
}

// The four sums stay answered by the date indexes alone, both bounds
// included, whatever the size of the budget.
TEST_F(BudgetFileTest, StatusSumsReadTheDateIndexesAlone)
{
    Database db = createBudget(path());
    QStringList statements;
    // The callback records each statement with its bound values written in, so the text can be
    // planned again; the string from sqlite3_expanded_sql must be freed with sqlite3_free.
    const auto record = [](unsigned, void* context, void* statement, void*) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, record, &statements);
    computeStatusTotals(db, QDate(2026, 3, 15));
    // Tracing is turned off before the plans are prepared, so the EXPLAIN statements are not
    // recorded.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);

    // computeStatusTotals must run exactly four statements.
    ASSERT_EQ(statements.size(), 4);
    for (const QString& sql : statements) {
        // Column 3 of EXPLAIN QUERY PLAN is the step's detail; one step using a covering index
        // with a lower and an upper bound shows the sum reads only a date index.
        Statement plan = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QStringList steps;
        while (plan.next())
            steps << plan.text(3);
        ASSERT_EQ(steps.size(), 1) << sql.toStdString();
        EXPECT_TRUE(steps[0].contains("USING COVERING INDEX") && steps[0].contains(">?") && steps[0].contains("<?"))
            << steps[0].toStdString();
    }
}

// Whether the path now holds another file or none, CompactBudget must return false, close the
// connection and leave the path as it found it. The test treats empty bytes as a removed file,
// which must stay removed.
TEST_F(BudgetFileTest, CompactionLeavesABudgetThatIsNoLongerTheOneOpened)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
    };
    const Case cases[] = {
        {"a newer budget written over it",
         [&](const QString& budget) {
             Database newer = createBudget(path("newer.bgd"));
             newer.exec("INSERT INTO Mode VALUES ('Visa'), ('Card')");
             newer.close();
             // rename puts a different file at the budget's path while the open connection still
             // refers to the old, now unlinked, one.
             ASSERT_EQ(std::rename(QFile::encodeName(path("newer.bgd")).constData(),
                                   QFile::encodeName(budget).constData()),
                       0);
         }},
        {"removed", [](const QString& budget) { ASSERT_TRUE(QFile::remove(budget)); }},
    };
    for (const Case& c : cases) {
        const QString budget = path(QString::fromLatin1(c.name) + ".bgd");
        Database db = createBudget(budget);
        db.exec("INSERT INTO Mode VALUES ('Cash')");
        c.change(budget);
        const QByteArray after = testing_support::fileBytes(budget);
        EXPECT_FALSE(CompactBudget(db, budget, path("n_budget.mbd"))) << c.name;
        EXPECT_FALSE(db.isOpen()) << c.name;
        EXPECT_EQ(testing_support::fileBytes(budget), after) << c.name;
        EXPECT_EQ(QFileInfo::exists(budget), !after.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path("n_budget.mbd"))) << c.name;
    }
}

TEST_F(BudgetFileTest, CompactionKeepsTheOwnerGroupAndPermissions)
{
    // Giving a file to another owner needs root, so the test is skipped for other users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a budget to another user";
    Database db = createBudget(path());
    db.exec("INSERT INTO Mode VALUES ('Cash')");
    const QByteArray file = QFile::encodeName(path());
    // After compaction the file must keep the owner 4321, the group 8765 and mode 0640; the 07777
    // mask also requires the setuid, setgid and sticky bits to stay clear.
    ASSERT_EQ(::chown(file.constData(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);

    ASSERT_TRUE(CompactBudget(db, path(), path("n_budget.mbd")));
    struct stat after {};
    ASSERT_EQ(::stat(file.constData(), &after), 0);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 8765u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST_F(BudgetFileTest, WritesToABudgetRemovedWhileOpenAreRefused)
{
    Database db = createBudget(path());
    db.exec("INSERT INTO Mode VALUES ('Cash')");
    // The connection stays open on the unlinked file, and a write through it must throw.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_THROW(db.exec("INSERT INTO Mode VALUES ('Visa')"), DbError) << "the write would be lost with the file";
}

// A statement that runs past the step limit is stopped with a clear
// message, changes nothing, and the connection goes on working.
TEST_F(BudgetFileTest, AStepThatRunsTooLongIsStoppedAndChangesNothing)
{
    Database db = createBudget(path());
    db.exec("INSERT INTO Mode VALUES ('Cash')");
    // 50 ms per step; the recursive CTE below never stops by itself, so every statement using it
    // runs until the limit ends it.
    db.setStepTimeLimit(std::chrono::milliseconds(50));
    const QString endless = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ");
    // A read, a single write, and a write inside a transaction after an accepted insert; each must
    // fail with stepTooLongDescription, which names the file.
    const std::function<void()> slow[] = {
        [&] { count(db, endless + "SELECT count(*) FROM n"); },
        [&] { db.exec(endless + "INSERT INTO Mode SELECT 'Mode ' || i FROM n"); },
        [&] {
            // commit is never reached because the update throws; leaving the scope must undo the
            // Visa insert, which the final count confirms.
            Transaction transaction(db);
            db.exec("INSERT INTO Mode VALUES ('Visa')");
            db.exec(endless + "UPDATE Mode SET Mode = Mode || (SELECT count(*) FROM n)");
            transaction.commit();
        },
    };
    for (const auto& statement : slow) {
        try {
            statement();
            ADD_FAILURE() << "an endless statement ended";
        } catch (const DbError& refusal) {
            EXPECT_EQ(refusal.description(), db.stepTooLongDescription());
            EXPECT_TRUE(refusal.description().contains(path())) << refusal.description().toStdString();
        }
    }
    // Only Cash remains: neither the endless insert nor the transaction left a row, and the
    // connection still answers queries.
    EXPECT_EQ(count(db, "SELECT count(*) FROM Mode WHERE Mode = 'Cash'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM Mode"), 1);
}

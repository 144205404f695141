// The versions of the budget format: what opening accepts of each, and the
// upgrade steps, proven with steps of the test's own (and with the shipped
// format's own steps followed by one of the test's).
#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/Compaction.h"
#include "budget/FileFormat.h"
#include "support/DamagedBudget.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <unistd.h>

using namespace budget;
using testing_support::fileBytes;

namespace {

// Version 1 of a format of the test's own: a table of its own filled from
// the six tables (one row per run of the step), and an index of its own on
// the expenses.
const UpgradeStep JournalStep{1,
                              {QStringLiteral("CREATE TABLE budgora_journal (id INTEGER PRIMARY KEY, expenses INTEGER)"),
                               QStringLiteral("CREATE INDEX budgora_expenses_by_mode ON \"Dépenses\"(ModePaiement)"),
                               QStringLiteral("INSERT INTO budgora_journal (expenses) SELECT count(*) FROM \"Dépenses\"")}};

const BudgetFormat WithJournal({JournalStep});

// Each test gets its own temporary directory, which is removed with the fixture, so files made by
// one test never reach another.
class FileFormatTest : public ::testing::Test {
protected:
    // Names resolve inside the test's temporary directory. The default name is the one most tests
    // work on.
    QString path(const QString& name = QStringLiteral("budget.bgd")) const { return dir.filePath(name); }

    // Runs SQL on a file with plain SQLite, as another tool would.
    static void runSql(const QString& file, const char* sql)
    {
        sqlite3* raw = nullptr;
        // A failed ASSERT here only returns from this helper. The calling test goes on and fails
        // later on its own checks.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        // The message from SQLite is attached to the failure so a bad statement shows its reason.
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    // A version-0 budget as plain sqlite3 makes it, with a few rows.
    QString plainBudget(const QString& name = QStringLiteral("budget.bgd")) const
    {
        const QString file = path(name);
        // The schema is written by plain SQLite, with no program code, so nothing of the program's
        // own is in the file and its version stays 0.
        runSql(file, testing_support::ForeignBudgetSchema);
        // One payment mode and two expenses. Later checks rely on these counts: two rows in
        // Dépenses, and the journal step recording 2.
        runSql(file, "INSERT INTO Mode VALUES ('Cash');"
                     "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-01', 123400, 'Cash', NULL, NULL, NULL),"
                     " ('Car', '2026-03-02', 5000, 'Cash', 'Oil', NULL, NULL);");
        return file;
    }

    // Reads column 0 of the first row. The result of next() is not checked, so the query must
    // return a row, as count(*) does.
    static qint64 count(const Database& db, const char* sql)
    {
        Statement s = db.prepare(QString::fromUtf8(sql));
        s.next();
        return s.integer(0);
    }

    // Every row of the six tables, as stored.
    static QStringList sixTables(const Database& db)
    {
        // Each row is prefixed with its table's name and its columns are joined by '|'. Ordering
        // by rowid makes two snapshots of the same file compare equal.
        QStringList rows;
        for (const char* table : {"Dépenses", "Mode", "Type de dépenses", "Suivi", "Revenus", "Password"}) {
            Statement all = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromUtf8(table)));
            while (all.next()) {
                QString row = QString::fromUtf8(table);
                for (int i = 0; i < all.columnCount(); ++i)
                    row += '|' + (all.isNull(i) ? QStringLiteral("<null>") : all.text(i));
                rows << row;
            }
        }
        return rows;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileFormatTest, AFileOfTheSixTablesAloneIsVersionZeroAndOpensAsItIs)
{
    const QString file = plainBudget();
    // Opening for reading reports the stored version and does not upgrade it.
    EXPECT_EQ(formatVersion(openBudgetForReading(file)), 0);
    const int shipped = BudgetFormat::current().latestVersion();
    // Opening for writing runs every missing step of the shipped format.
    Database db = openBudget(file);
    EXPECT_EQ(formatVersion(db), shipped) << "opening for writing brings it to the shipped format";
    EXPECT_FALSE(db.isReadOnly());
    EXPECT_FALSE(isOfNewerFormat(db));
    db.exec("INSERT INTO Mode VALUES ('Visa')");
    db.close();
    // Two modes are counted, the original 'Cash' and 'Visa', so the insert outlived closing the
    // connection.
    EXPECT_EQ(count(openBudget(file), "SELECT count(*) FROM Mode"), 2);
    EXPECT_EQ(formatVersion(openBudgetForReading(file)), shipped);

    EXPECT_EQ(formatVersion(createBudget(path("new.bgd"))), shipped);
    // This pins the shipped format at four steps. Adding a step means changing this number and the
    // message.
    EXPECT_EQ(shipped, 4) << "version 1: the undo journal; version 2: the bank-statement imports; version 3: the undo "
                             "steps' own data; version 4: the record of the last verified state";
}

TEST_F(FileFormatTest, AStepRunsOnceWhenAWritableBudgetIsOpenedAndLeavesTheSixTablesAlone)
{
    const QString file = plainBudget();
    // The snapshot is taken before any upgrade. Every later comparison must match it exactly.
    const QStringList before = sixTables(openBudgetForReading(file));

    // Reading never upgrades.
    {
        Database reading = openBudgetForReading(file, WithJournal);
        // Asking a reading connection to upgrade is expected to leave version 0 in place without
        // throwing.
        upgradeBudget(reading, WithJournal);
        EXPECT_EQ(formatVersion(reading), 0);
    }
    // Three writable openings: only the first runs the step, so the journal keeps a single row on
    // every pass.
    for (int opening = 0; opening < 3; ++opening) {
        Database db = openBudget(file, WithJournal);
        EXPECT_EQ(formatVersion(db), 1);
        EXPECT_EQ(ownObjectsOf(db), WithJournal.ownObjects(1));
        EXPECT_EQ(count(db, "SELECT count(*) FROM budgora_journal"), 1) << "the step ran once";
        // The journal's value is 2, the count of the two expenses made by plainBudget when the
        // step ran.
        EXPECT_EQ(count(db, "SELECT expenses FROM budgora_journal"), 2);
        EXPECT_EQ(sixTables(db), before);
        // Writing a mode and then deleting it proves the connection can write. It also brings Mode
        // back to the snapshot before the next pass compares it.
        db.exec("INSERT INTO Mode VALUES ('Card " + QString::number(opening) + "')");
        db.exec("DELETE FROM Mode WHERE Mode LIKE 'Card%'");
    }

    // A new budget of that format has every step.
    Database created = createBudget(path("new.bgd"), WithJournal);
    EXPECT_EQ(formatVersion(created), 1);
    EXPECT_EQ(ownObjectsOf(created), WithJournal.ownObjects(1));
    // The two objects are the step's table budgora_journal and its index budgora_expenses_by_mode.
    EXPECT_EQ(WithJournal.ownObjects(1).size(), 2u);
}

TEST_F(FileFormatTest, AReadOnlyOrRefusedFileIsNeverUpgraded)
{
    // Refused: a table of the program's own name that version 0 does not have.
    const QString refused = plainBudget(QStringLiteral("refused.bgd"));
    // A budgora_ table in a version-0 file does not match version 0, so writable opening throws
    // DbError and leaves the bytes untouched.
    runSql(refused, "CREATE TABLE budgora_journal (id INTEGER PRIMARY KEY, expenses INTEGER)");
    const QByteArray refusedBytes = fileBytes(refused);
    EXPECT_THROW(openBudget(refused, WithJournal), DbError);
    EXPECT_EQ(fileBytes(refused), refusedBytes);

    // Root ignores permission bits, so the read-only case cannot be checked. The refused case
    // above has already run by then.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a file without the right to";
    const QString readOnly = plainBudget(QStringLiteral("read-only.bgd"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
    const QByteArray readOnlyBytes = fileBytes(readOnly);
    // A file that cannot be written opens read-only without throwing, and stays at version 0 byte
    // for byte.
    Database db = openBudget(readOnly, WithJournal);
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_EQ(formatVersion(db), 0);
    db.close();
    EXPECT_EQ(fileBytes(readOnly), readOnlyBytes);
}

TEST_F(FileFormatTest, AFileOfANewerVersionOpensReadOnly)
{
    struct Case {
        const char* name;
        const char* sql;
        const BudgetFormat& format;
    };
    const Case cases[] = {
        {"a far later version for the shipped format", "PRAGMA user_version = 1000", BudgetFormat::current()},
        {"version 2 with tables unknown here", "CREATE TABLE budgora_later (x); PRAGMA user_version = 2", WithJournal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = plainBudget(QString::fromLatin1(c.name) + ".bgd");
        runSql(file, c.sql);
        const QByteArray bytes = fileBytes(file);
        {
            Database db = openBudget(file, c.format);
            EXPECT_TRUE(db.isReadOnly());
            EXPECT_TRUE(isOfNewerFormat(db, c.format));
            EXPECT_EQ(count(db, "SELECT count(*) FROM \"Dépenses\""), 2);
            // Writes are refused on the read-only connection with DbError.
            EXPECT_THROW(db.exec("INSERT INTO Mode VALUES ('Visa')"), DbError);
            EXPECT_NO_THROW(openBudgetForReading(file, c.format));
        }
        // The bytes are compared after the inner scope has closed both connections.
        EXPECT_EQ(fileBytes(file), bytes);
    }
}

TEST_F(FileFormatTest, OwnTablesMustBeThoseOfTheFilesVersion)
{
    // Each case damages a file created at version 1. Unlike a newer version, these are refused
    // outright rather than opened read-only.
    const char* wrongs[][2] = {
        {"its table missing", "DROP TABLE budgora_journal"},
        {"its table made otherwise", "DROP TABLE budgora_journal; CREATE TABLE budgora_journal (id, expenses, extra)"},
        {"a table of a later version", "CREATE TABLE budgora_later (x)"},
        {"an own name in other letter case", "CREATE TABLE BUDGORA_Other (x)"},
        {"a version below zero", "PRAGMA user_version = -1"},
    };
    for (const auto& wrong : wrongs) {
        SCOPED_TRACE(wrong[0]);
        const QString file = path(QString::fromLatin1(wrong[0]) + ".bgd");
        createBudget(file, WithJournal).close();
        runSql(file, wrong[1]);
        const QByteArray bytes = fileBytes(file);
        // Both writable and reading opens must refuse, and neither may change the file.
        EXPECT_THROW(openBudget(file, WithJournal), DbError);
        EXPECT_THROW(openBudgetForReading(file, WithJournal), DbError);
        EXPECT_EQ(fileBytes(file), bytes);
    }
    // Tables of other tools' names are no concern of the format.
    const QString other = path("other.bgd");
    createBudget(other, WithJournal).close();
    runSql(other, "CREATE TABLE notes (x); CREATE INDEX notes_x ON notes(x)");
    EXPECT_NO_THROW(openBudget(other, WithJournal));
}

// The engine refuses whatever a step may not do: the file stays as it was,
// and the steps before the one refused stay done, each in its own
// transaction.
TEST_F(FileFormatTest, AStepThatWouldChangeTheSixTablesIsRefusedAndChangesNothing)
{
    // Each statement is tried alone as step 2 after the valid step 1.
    const char* forbidden[] = {
        "ALTER TABLE \"Dépenses\" ADD COLUMN budgora_extra",
        "UPDATE \"Dépenses\" SET Montant = 0",
        "DELETE FROM Mode",
        "INSERT INTO Mode VALUES ('Cheque')",
        "DROP INDEX \"Dépenses DateAchat\"",
        "CREATE TABLE journal (x)",
        "CREATE INDEX expenses_by_city ON \"Dépenses\"(Ville)",
        "CREATE TRIGGER budgora_trigger AFTER INSERT ON Mode BEGIN DELETE FROM Mode; END",
        "CREATE TEMP TABLE budgora_scratch (x)",
        "PRAGMA user_version = 7",
        "BEGIN",
    };
    for (const char* const& statement : forbidden) {
        SCOPED_TRACE(statement);
        // The loop variable is a reference into the array, so this subtraction gives its index.
        // The files are budget-0.bgd through budget-10.bgd.
        const QString file = plainBudget(QStringLiteral("budget-%1.bgd").arg(&statement - forbidden));
        const QStringList before = sixTables(openBudgetForReading(file));
        const BudgetFormat format({JournalStep, UpgradeStep{2, {QString::fromUtf8(statement)}}});
        EXPECT_THROW(openBudget(file, format), OpenRefusal);
        const Database after = openBudgetForReading(file, format);
        // Step 1 stays committed although step 2 was refused, so the file reads as version 1.
        EXPECT_EQ(formatVersion(after), 1) << "the first step is done";
        EXPECT_EQ(ownObjectsOf(after), WithJournal.ownObjects(1));
        EXPECT_EQ(sixTables(after), before);
    }
    // A format whose only step is numbered 2 and has no statements is rejected when it is built.
    EXPECT_THROW(BudgetFormat({UpgradeStep{2, {}}}), std::invalid_argument);
}

// A compaction, a security copy and a new budget written over an old one
// keep the version and the program's own tables.
TEST_F(FileFormatTest, ReplacementsKeepTheVersion)
{
    // Replacements check their copies against the shipped format: the
    // test's step comes after the shipped ones.
    std::vector<UpgradeStep> steps = BudgetFormat::current().steps();
    // The test's step is numbered one past the shipped steps. With the four shipped steps it
    // becomes version 5.
    steps.push_back({int(steps.size()) + 1, JournalStep.statements});
    const BudgetFormat withJournal(steps);
    const int version = withJournal.latestVersion();
    const QString file = plainBudget();
    // Opening for writing runs all steps, so the file is at the test format's latest version
    // before any replacement.
    openBudget(file, withJournal).close();
    const auto expectLatestVersion = [&](const QString& written) {
        SCOPED_TRACE(written.toStdString());
        // Each written file is read back against the extended format. Both its version and its own
        // objects must be those of the latest step.
        const Database db = openBudgetForReading(written, withJournal);
        EXPECT_EQ(formatVersion(db), version);
        EXPECT_EQ(ownObjectsOf(db), withJournal.ownObjects(version));
    };
    {
        Database db = openBudget(file, withJournal);
        // Compaction is given the open budget, its path and a second path in the test directory,
        // and must report success. The check then runs on the original path.
        ASSERT_TRUE(CompactBudget(db, file, path("n_budget.mbd")));
    }
    expectLatestVersion(file);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    // writeBudgetCopy returns the path it wrote, which is checked directly.
    expectLatestVersion(writeBudgetCopy(openBudget(file, withJournal), path("disk"), QStringLiteral("budget.bgd")));
    writeNewBudget(file, withJournal);
    expectLatestVersion(file);
    // No expenses remain, so the file at that path is a fresh budget at the latest version, not a
    // copy of the old one.
    EXPECT_EQ(count(openBudgetForReading(file, withJournal), "SELECT count(*) FROM \"Dépenses\""), 0);
}

/*
 * Checks how the budget layer treats damaged files and values no program write would produce:
 * refusal at open, detection by the integrity check, and behaviour once damage is met while the
 * budget is open. Each test builds a fresh file in the fixture's temporary directory, damages it
 * through the support helpers (an overwritten page, an index out of step, pages no table owns,
 * oddly stored values), then checks openBudget, IntegrityCheck, fullIntegrityFinding or the
 * Database's damage state. Damage met after opening must reach the observer once, make every later
 * write fail with the same description, and leave reads of sound pages working.
 */
#include "budget/BudgetFile.h"
#include "budget/Connection.h"
#include "budget/Compaction.h"
#include "budget/ExpenseSearch.h"
#include "budget/Expenses.h"
#include "budget/IntegrityCheck.h"
#include "budget/Planning.h"
#include "budget/Schema.h"
#include "support/DamagedBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace budget;
using testing_support::damagePage;
using testing_support::fileBytes;
using testing_support::leafPagesOf;
using testing_support::rootPageOf;

namespace {

// Each test gets its own temporary directory, so file names only need to differ within one test.
class BudgetDamageTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A budget whose expenses span many pages, with a category.
    QString manyPages(const QString& name) const
    {
        // The connection is closed before addManyExpenses so the helper works on a file no one
        // holds; the one category row is the row a later test counts to show sound tables are
        // still readable.
        const QString file = path(name);
        Database db = createBudget(file);
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
        db.close();
        testing_support::addManyExpenses(file, 3000);
        return file;
    }

    // Reads the first column of the first row; the queries passed here, count and sum, always
    // return exactly one row.
    static qint64 count(const Database& db, const char* sql)
    {
        Statement s = db.prepare(QString::fromUtf8(sql));
        s.next();
        return s.integer(0);
    }

    // For seven pages, size()/2 is 3, the fourth page, away from the first and last leaves that
    // opening reads; at() throws on an empty vector instead of reading past it.
    static int middleOf(const std::vector<int>& pages) { return pages.at(pages.size() / 2); }

    QTemporaryDir dir;
};

} // namespace

// Each case damages a part that opening reads: the first or last expense leaf, the expense root,
// the single page of the empty Mode table, or 100 stray bytes after the last page. openBudget must
// throw for every one.
TEST_F(BudgetDamageTest, DamageThatOrdinaryReadsMeetIsRefusedAtOpen)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"the page of the first expenses", [](const QString& f) { damagePage(f, leafPagesOf(f, "Dépenses").front()); }},
        {"the page of the last expenses", [](const QString& f) { damagePage(f, leafPagesOf(f, "Dépenses").back()); }},
        {"the root of the expenses", [](const QString& f) { damagePage(f, rootPageOf(f, "Dépenses")); }},
        {"the only page of an empty table", [](const QString& f) { damagePage(f, rootPageOf(f, "Mode")); }},
        {"bytes added after the last page",
         [](const QString& f) {
             // The QFile closes when the lambda returns, so the bytes are on disk before the
             // budget is opened.
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(100, 'x'));
         }},
    };
    for (const Case& c : cases) {
        // Each case has its own file named after it, so one case's damage never reaches the next.
        const QString file = manyPages(QString::fromLatin1(c.name) + ".bgd");
        c.damage(file);
        EXPECT_THROW(openBudget(file), DbError) << c.name;
    }
}

// The first run proves the fresh file is Sound, so the later Damaged verdict comes from damagePage
// alone; a middle leaf escapes opening but not the full check.
TEST_F(BudgetDamageTest, DamageInsideATableIsFoundByTheCheck)
{
    const QString file = manyPages("inside.bgd");
    EXPECT_EQ(IntegrityCheck(file).run().verdict, IntegrityVerdict::Sound);

    damagePage(file, middleOf(leafPagesOf(file, "Dépenses")));
    EXPECT_NO_THROW(openBudget(file)) << "opening reads the edges of the tables, not all of them";
    EXPECT_EQ(IntegrityCheck(file).run().verdict, IntegrityVerdict::Damaged);
}

// The full check of a copy runs in two halves at once; together they find
// all that one PRAGMA integrity_check finds: an index of the expenses or of
// another table out of step with its table, and pages that no table uses
// (which the check of one table leaves out).
TEST_F(BudgetDamageTest, TheSplitFullCheckFindsWhatTheWholeCheckFinds)
{
    // integrity_check(1) stops at the first problem and returns the text ok when there is none; it
    // is the reference the split check is measured against.
    const auto wholeCheck = [](const QString& file) {
        Database db = openConnection(file, FileAccess::ReadOnly);
        Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check(1)"));
        check.next();
        return check.text(0);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"an expense index", [](const QString& f) { testing_support::desynchroniseIndex(f); }},
        {"an income index",
         [](const QString& f) {
             // Targets an index on Revenus instead of the expenses, with its own update statement;
             // the two incomes added below give it rows to act on.
             testing_support::desynchroniseIndex(f, QStringLiteral("Revenus DateRevenus"),
                                                 QStringLiteral("UPDATE Revenus SET Montant = Montant + 1"));
         }},
        {"pages no table uses",
         [](const QString& f) {
             // Copies every description into a new table, then deletes its schema entry, so its
             // pages stay allocated with no table owning them. Defensive mode has to be off first,
             // or SQLite refuses writes to sqlite_schema.
             Database db = openConnection(f, FileAccess::ReadWrite);
             db.exec(QStringLiteral("CREATE TABLE Extra (x)"));
             db.exec(QStringLiteral("INSERT INTO Extra SELECT Description FROM \"Dépenses\""));
             sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
             db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
             db.exec(QStringLiteral("DELETE FROM sqlite_schema WHERE name = 'Extra'"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = manyPages(QString::fromLatin1(c.name) + ".bgd");
        {
            // The scope closes this connection before fullIntegrityFinding reads the file.
            Database db = openConnection(file, FileAccess::ReadWrite);
            db.exec(QStringLiteral("INSERT INTO Revenus VALUES ('Work', NULL, '2026-03-01', 25000000), "
                                   "('Gift', NULL, '2026-04-01', 5000)"));
        }
        // An empty string means no finding: the undamaged file must pass.
        EXPECT_EQ(fullIntegrityFinding(file), QString());
        bool ranMeanwhile = false;
        // The callback runs while the check proceeds; when the check finds nothing its exception
        // comes out of fullIntegrityFinding, and ranMeanwhile proves it was called.
        EXPECT_THROW(fullIntegrityFinding(file, [&] {
                         ranMeanwhile = true;
                         throw DbError(QStringLiteral("said once the check has passed"));
                     }),
                     DbError);
        EXPECT_TRUE(ranMeanwhile);

        c.damage(file);
        // If the helper failed to damage the file, the expectations after this one would prove
        // nothing, so the case stops here.
        ASSERT_NE(wholeCheck(file), QStringLiteral("ok"));
        EXPECT_NE(fullIntegrityFinding(file), QString());
        // Damage found wins over what was taken meanwhile.
        EXPECT_NE(fullIntegrityFinding(file, [] { throw DbError(QStringLiteral("beside the point")); }), QString());
    }
}

// Every failure the damage causes before its notice is shown (the reads of
// windows being built at start-up, say) is one the notice tells; a failure
// after it is said in place.
TEST_F(BudgetDamageTest, FailuresBeforeTheDamageNoticeIsShownAreToldByIt)
{
    const QString file = manyPages("pending.bgd");
    Database db = openBudget(file);
    int told = 0;
    bool pending = false;
    // The first callback runs when damage is first met, the second tells the database whether the
    // notice is still waiting to be shown. While pending is true each failure reports
    // damageAnnounced.
    db.setDamageObserver([&] {
        ++told;
        pending = true;
    }, [&] { return pending; });
    damagePage(file, middleOf(leafPagesOf(file, "Dépenses")));
    // Returns what the thrown error says about the notice; a read that succeeds fails the test
    // instead.
    const auto announced = [&] {
        try {
            count(db, "SELECT sum(length(Description)) FROM \"Dépenses\"");
        } catch (const DbError& error) {
            return error.damageAnnounced();
        }
        ADD_FAILURE() << "the damaged page was read without complaint";
        return false;
    };
    // Two failures while the notice waits both count as announced, yet the observer must have run
    // only once, as told shows below.
    EXPECT_TRUE(announced());
    EXPECT_TRUE(announced()) << "the notice is still to be shown";
    pending = false; // shown
    EXPECT_FALSE(announced());
    EXPECT_EQ(told, 1);
}

TEST_F(BudgetDamageTest, ABudgetFoundDamagedAfterOpeningIsNeverWrittenAgain)
{
    const QString file = manyPages("after.bgd");
    Database db = openBudget(file);
    int told = 0;
    // Only the callback is given here; the test counts how often it runs.
    db.setDamageObserver([&] { ++told; });
    damagePage(file, middleOf(leafPagesOf(file, "Dépenses")));
    // Kept to prove at the end that nothing, the refused compaction included, changed the file.
    const QByteArray damaged = fileBytes(file);

    try {
        count(db, "SELECT sum(length(Description)) FROM \"Dépenses\"");
        FAIL() << "the damaged page was read without complaint";
    } catch (const DbError& error) {
        // The description must name the file so the message says which budget is damaged.
        EXPECT_TRUE(error.description().contains(file)) << error.description().toStdString();
    }
    EXPECT_TRUE(db.isDamaged());

    // Every write is refused in the same words; what is sound is still read.
    const std::function<void()> writes[] = {
        [&] { db.exec("INSERT INTO Mode VALUES ('Visa')"); },
        [&] { db.exec("BEGIN IMMEDIATE"); },
        [&] { insertExpense(db, {"Food", QDate(2026, 3, 1), Money::parse("12").value(), "Cash", {}, {}, {}}); },
        [&] { EnsureMonthFollowUp(db, "APRIL", 2026); },
    };
    // Raw SQL, a transaction start, the typed insert and the month follow-up take different paths,
    // and each must fail with exactly damageDescription.
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "a write was accepted";
        } catch (const DbError& refusal) {
            EXPECT_EQ(refusal.description(), db.damageDescription());
        }
    }
    // A read of the sound category table still answers after the damage.
    EXPECT_EQ(count(db, "SELECT count(*) FROM \"Type de dépenses\""), 1);
    EXPECT_EQ(told, 1) << "told once";

    // Compaction is refused too: false is returned, the file keeps its damaged bytes and no
    // temporary n_budget.mbd is left.
    EXPECT_FALSE(CompactBudget(db, file, path("n_budget.mbd")));
    EXPECT_EQ(fileBytes(file), damaged);
    EXPECT_FALSE(QFileInfo::exists(path("n_budget.mbd")));
}

// A save made while the check reads the file does not wait for the check:
// the check steps aside and is run again later.
TEST_F(BudgetDamageTest, TheCheckStepsAsideForAWriter)
{
    const QString file = manyPages("busy.bgd");
    IntegrityCheck check(file);
    check.begin(); // holds the file's read lock from here

    bool written = false;
    // The writer runs on its own thread because it waits while the check holds the read lock;
    // written stays false if opening or the insert throws.
    std::thread writer([&] {
        try {
            Database db = openBudget(file);
            db.exec("INSERT INTO Mode VALUES ('Cash')");
            written = true;
        } catch (const DbError&) {
        }
    });
    // Once the writer waits for the lock, no new reader is let in.
    sqlite3* probe = nullptr;
    // A separate raw read-only connection shows when the writer has started waiting: new reads
    // then return SQLITE_BUSY. The loop polls every millisecond for at most 5000 tries, about five
    // seconds.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &probe, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto readerLetIn = [&] {
        return sqlite3_exec(probe, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_BUSY;
    };
    for (int i = 0; i < 5000 && readerLetIn(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sqlite3_close(probe);

    // The check, run only once the writer waits, must give up with Interrupted; that frees the
    // lock, so the writer finishes before join and written is true.
    EXPECT_EQ(check.run().verdict, IntegrityVerdict::Interrupted);
    writer.join();
    EXPECT_TRUE(written);

    // stop() before run() must make the check return Interrupted without reading the file.
    IntegrityCheck stopped(file);
    stopped.stop();
    EXPECT_EQ(stopped.run().verdict, IntegrityVerdict::Interrupted) << "a stopped check does not start";
}

// An amount or a date stored in a form the program never writes (by another
// tool) is not read as a figure: the budget is reported damaged instead.
TEST_F(BudgetDamageTest, ValuesInFormsTheProgramNeverWritesAreDamage)
{
    struct Case {
        const char* name;
        const char* storedBySomeoneElse;
        bool amount; // the search reads amounts, the row reader everything
    };
    // Each update changes only row 2 of three ordinary rows, through SQL the typed insert would
    // never send.
    const Case cases[] = {
        {"an amount held as words", "UPDATE \"Dépenses\" SET Montant = 'twelve' WHERE rowid = 2", true},
        {"an amount held as a real number", "UPDATE \"Dépenses\" SET Montant = 12.5 WHERE rowid = 2", true},
        {"an amount held as a blob", "UPDATE \"Dépenses\" SET Montant = x'0102' WHERE rowid = 2", true},
        {"a date that names no day", "UPDATE \"Dépenses\" SET DateAchat = '2026-02-30' WHERE rowid = 2", false},
        {"a date that names no month", "UPDATE \"Dépenses\" SET DateAchat = '2026-13-01' WHERE rowid = 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".bgd");
        {
            Database db = createBudget(file);
            for (int day = 1; day <= 3; ++day)
                insertExpense(db, {"Food", QDate(2026, 3, day), Money::parse("10").value(), "Cash", {}, {}, {}});
            // Plain SQL on the program's connection stores the value as another tool would,
            // bypassing insertExpense.
            db.exec(QString::fromUtf8(c.storedBySomeoneElse));
        }
        Database db = openBudget(file);
        // ExpenseReader reads row 2 in every case; the search is added only when the amount is the
        // odd value, since the search reads amounts and not dates.
        std::vector<std::function<void()>> reads = {[&] { ExpenseReader(db).read(2); }};
        if (c.amount)
            reads.push_back([&] { runExpenseSearch(db, ExpenseQuery{}); });
        for (const auto& read : reads) {
            try {
                read();
                ADD_FAILURE() << "the value was read as a figure";
            } catch (const DbError& refusal) {
                // Each read must turn the odd value into the damage refusal, never a figure or
                // another message.
                EXPECT_EQ(refusal.description(), db.damageDescription());
            }
        }
        EXPECT_TRUE(db.isDamaged());
    }
}

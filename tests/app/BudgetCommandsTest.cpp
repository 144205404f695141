/*
 * Tests the commands that open and create a budget for the session. They must fill in the
 * session's path, database, options, month window and follow-up rows, and hold a lock that a
 * second session cannot take. Whenever opening or creating fails, they must leave the previous
 * budget and every file untouched. Each test runs in its own AppEnvironment, whose fixed day of
 * 2026-03-15 decides the month followed. The status line is checked with both decimal separators,
 * and paths at the file system's limits are either opened or refused with their reason.
 */
#include "AppFixtures.h"

#include "app/BudgetCommands.h"
#include "app/Options.h"
#include "budget/BudgetLock.h"
#include "budget/Dates.h"

#include <QDir>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;
using budget::Money;

namespace {

// Reads the first column of the first row; every query given here is a count, which returns one
// row.
qint64 count(const budget::Database& db, const QString& sql)
{
    budget::Statement statement = db.prepare(sql);
    statement.next();
    return statement.integer(0);
}

void addCategory(const QString& path, const QString& name)
{
    budget::Database db = budget::openBudget(path);
    // Binds the name to ?1 and "Cash" to ?2.
    db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\") VALUES (?1, ?2)"))
        .bindAll(name, QStringLiteral("Cash"))
        .run();
}

} // namespace

TEST(OpenBudgetSession, PreparesTheSessionAndTheMonthFollowUp)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("home.bgd"));
    addCategory(path, QStringLiteral("Food"));
    addCategory(path, QStringLiteral("Rent"));
    // This options file turns the description column off, and every other column keeps its default
    // of shown.
    env.writeFile(env.optionsPath(), "[Fields]\r\nDescription=False\r\n");
    platform::Session& s = env.session;

    // The "/./" in the path must be resolved, since budgetPath ends up equal to the plain path.
    app::openBudgetSession(env.session, env.appDir.path() + QStringLiteral("/./home.bgd"));

    EXPECT_EQ(s.budgetPath, path);
    EXPECT_TRUE(s.hasBudget());
    EXPECT_FALSE(s.columns.showDescription);
    EXPECT_TRUE(s.columns.showCategory);
    // The month window comes from the fixed day, March 2026.
    EXPECT_EQ(s.monthWindow, budget::ComputeMonthWindow(3, 2026));
    const QString marchRows = QStringLiteral(
        "SELECT count(*) FROM Suivi WHERE \"Année\" = 2026 AND Mois = 'MARCH' AND MontMaxMois = 0 AND MontAveMois IS NULL");
    // There is one follow-up row per category for March 2026, with a zero maximum and no average
    // yet, so two categories give two rows.
    EXPECT_EQ(count(s.db, marchRows), 2);

    // The second opening finds March's rows already there and adds none, so the table still holds
    // two.
    app::openBudgetSession(env.session, path); // again in the same month: nothing added
    EXPECT_EQ(count(s.db, QStringLiteral("SELECT count(*) FROM Suivi")), 2);
}

TEST(OpenBudgetSession, AFailureKeepsThePreviousBudgetWhole)
{
    AppEnvironment env;
    const QString first = env.makeBudget(env.file("first.bgd"));
    app::openBudgetSession(env.session, first);
    // showCity is changed in memory only; a failed opening that reloaded the options would turn it
    // true again.
    env.session.columns.showCity = false;
    env.writeFile(env.file("notes.bgd"), "just some text, not a budget");
    env.makeBudget(env.file("second.bgd"));

    struct Case {
        const char* name;
        QString path;
        QByteArray options;
    };
    const Case cases[] = {
        {"missing file", env.file("nothing here.bgd"), {}},
        {"not a database", env.file("notes.bgd"), {}},
        {"name with a line break", env.file("second\n.bgd"), {}},
    };
    // Each case first writes an empty options file, then must throw and leave the first budget's
    // path, columns and open database as they were.
    for (const Case& c : cases) {
        env.writeFile(env.optionsPath(), c.options);
        EXPECT_ANY_THROW(app::openBudgetSession(env.session, c.path)) << c.name;
        const platform::Session& s = env.session;
        EXPECT_EQ(s.budgetPath, first) << c.name;
        EXPECT_FALSE(s.columns.showCity) << c.name;
        ASSERT_TRUE(s.hasBudget()) << c.name;
        EXPECT_EQ(count(s.db, QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 0) << c.name;
    }
}

// Two programs with the same budget: here two sessions in one test.
TEST(OpenBudgetSession, ABudgetOpenInAnotherBudgoraIsRefused)
{
    AppEnvironment env;
    const QString mine = env.makeBudget(env.file("mine.bgd"));
    const QString shared = env.makeBudget(env.file("shared.bgd"));
    platform::Session other;
    app::openBudgetSession(other, shared);
    app::openBudgetSession(env.session, mine);

    try {
        // The "./" form names the same file as shared, so the lock is matched on the resolved
        // path, and the refusal names that path.
        app::openBudgetSession(env.session, env.file("./shared.bgd"));
        FAIL() << "the budget was opened twice";
    } catch (const budget::BudgetInUse& refusal) {
        EXPECT_TRUE(refusal.description().contains(shared)) << refusal.description().toStdString();
    }
    EXPECT_EQ(env.session.budgetPath, mine);
    EXPECT_EQ(env.session.db.fileName(), mine);
    // The lock on mine is still held after the refusal.
    EXPECT_TRUE(env.session.lock.isHeld());

    // Nor is it replaced by a new budget under the other program.
    const QByteArray before = env.readFile(shared);
    // Creating would replace the file, so the bytes read before and after must match.
    EXPECT_THROW(app::createBudgetSession(env.session, shared), budget::BudgetInUse);
    EXPECT_EQ(env.readFile(shared), before);
    EXPECT_EQ(env.session.budgetPath, mine);

    // Opening the current budget again is no second opening.
    EXPECT_NO_THROW(app::openBudgetSession(env.session, mine));
    testing_support::resetSession(other); // the other program ends
    // Once other has let go, shared opens here and mine's lock file is deleted. other can then
    // take mine, but is refused shared, which env.session now holds.
    EXPECT_NO_THROW(app::openBudgetSession(env.session, shared));
    EXPECT_FALSE(QFileInfo::exists(budget::lockFilePath(mine))) << "the budget left behind is let go";
    EXPECT_NO_THROW(app::openBudgetSession(other, mine));
    EXPECT_THROW(app::openBudgetSession(other, shared), budget::BudgetInUse);
}

TEST(CreateBudget, ReplacesAnExistingFileOnlyWithACompleteBudget)
{
    AppEnvironment env;
    const QString target = env.file("old.bgd");
    env.writeFile(target, "an older file");

    // The older file at the target is replaced by a full budget that openBudget accepts.
    app::createBudgetSession(env.session, target);
    EXPECT_EQ(env.session.budgetPath, target);
    EXPECT_NO_THROW(budget::openBudget(target));
    // No temporary file left; the lock file marks the budget open.
    EXPECT_EQ(QDir(env.appDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral(".old.bgd.lock"), QStringLiteral("old.bgd")}));
}

TEST(CreateBudget, AFailedCreationLosesNothing)
{
    AppEnvironment env;
    const QString current = env.makeBudget(env.file("current.bgd"));
    app::openBudgetSession(env.session, current);
    const QString precious = env.file("precious.bgd");
    env.writeFile(precious, "keep me");

    // Over the open budget: refused, described, the budget stays current.
    try {
        // The "./" path resolves to the open budget, which must not be replaced while it is in
        // use.
        app::createBudgetSession(env.session, env.file("./current.bgd"));
        FAIL() << "creating over the open budget was accepted";
    } catch (const budget::DbError& error) {
        EXPECT_TRUE(error.description().contains(current)) << error.description().toStdString();
    }
    EXPECT_EQ(env.session.budgetPath, current);
    EXPECT_TRUE(env.session.hasBudget());

    // A name with a control character is refused before any file is made.
    for (const char* name : {"line\nbreak.bgd", "return\r.bgd", "tab\t.bgd", "escape\x1b.bgd"})
        EXPECT_THROW(app::createBudgetSession(env.session, env.file(QString::fromLatin1(name))), budget::UnusablePath)
            << name;

    // A directory cannot be replaced by a budget; nothing is left behind.
    QFile::remove(env.optionsPath());
    ASSERT_TRUE(QDir(env.appDir.path()).mkdir(QStringLiteral("folder.bgd")));
    EXPECT_THROW(app::createBudgetSession(env.session, env.file("folder.bgd")), budget::DbError);
    EXPECT_TRUE(QFileInfo(env.file("folder.bgd")).isDir());
    // The listing shows that no temporary or partial file was left and that precious.bgd was kept.
    // Options.ini was removed above, so it does not appear.
    EXPECT_EQ(QDir(env.appDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral(".current.bgd.lock"), QStringLiteral("current.bgd"),
                           QStringLiteral("precious.bgd")}));
    EXPECT_EQ(env.session.budgetPath, current);
}

TEST(StatusLine, ShowsTheFourSumsWithTheMonthName)
{
    // From the expected text, 123450 cents is the yearly expense 1234.50$, 10000 is the March
    // expense 100.00$ and 200000 is the yearly income 2000.00$. The empty fourth value shows as
    // 0.00$.
    const budget::StatusTotals totals{Money::fromCents(123450), Money::fromCents(10000), Money::fromCents(200000), {}};
    EXPECT_EQ(app::statusLineText(totals, QDate(1998, 3, 9), QChar('.')),
              QStringLiteral("Yearly expenses / income : 1234.50$ / 2000.00$         "
                             "Expenses / income of MARCH : 100.00$ / 0.00$"));
    // Default totals all give zero, written with the comma passed as separator, and the month name
    // comes from the date in capitals.
    EXPECT_EQ(app::statusLineText({}, QDate(2026, 9, 1), QChar(',')),
              QStringLiteral("Yearly expenses / income : 0,00$ / 0,00$         "
                             "Expenses / income of SEPTEMBER : 0,00$ / 0,00$"));
}

// Paths and names at the limits of the file system and the database engine:
// what can be worked with opens and is locked (the files kept beside it take
// shorter names when theirs would be too long); what cannot is refused with
// the real reason.
TEST(OpenBudget, LongPathsAndNamesOpenOrSayWhyNot)
{
    AppEnvironment env;
    // nameOf(bytes) gives a name of exactly that many characters: nameOf(247) is 243 letters n
    // followed by ".bgd".
    const auto nameOf = [](int bytes) { return QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".bgd"); };

    // The longest name whose journal can be named: created, opened in a new month, locked.
    const QString longest = env.file(nameOf(247));
    app::createBudgetSession(env.session, longest);
    EXPECT_TRUE(env.session.lock.isHeld()) << env.session.lock.problem().toStdString();
    // resetSession lets the budget go, so it can be filled directly and then opened again.
    testing_support::resetSession(env.session);
    {
        budget::Database db = budget::openBudget(longest);
        db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')"));
    }
    // Opened again with one category added, the budget must still be locked, and the lock's
    // encoded file name must stay within 255 bytes.
    app::openBudgetSession(env.session, longest);
    EXPECT_TRUE(env.session.lock.isHeld()) << env.session.lock.problem().toStdString();
    EXPECT_LE(QFile::encodeName(QFileInfo(env.session.lock.lockPath()).fileName()).size(), 255);
    platform::Session other;
    // A second session is refused, which shows the lock works at this name length.
    EXPECT_THROW(app::openBudgetSession(other, longest), budget::BudgetInUse);
    testing_support::resetSession(env.session);

    const struct {
        QString path;
        const char* reason;
    } refused[] = {
        {env.file(nameOf(255)), "The name of the file is too long: the journal"},
        {env.file(QString(250, QLatin1Char('d')) + QLatin1Char('/') + QString(250, QLatin1Char('e')) +
                  QLatin1Char('/') + QString(40, QLatin1Char('f')) + QStringLiteral("/budget.bgd")),
         "The path of the file is"},
    };
    for (const auto& c : refused) {
        QDir().mkpath(QFileInfo(c.path).absolutePath());
        // A fresh budget is copied to the refused place. short.bgd is then removed, so the next
        // case can make it again.
        ASSERT_TRUE(QFile::copy(env.makeBudget(env.file("short.bgd")), c.path));
        QFile::remove(env.file("short.bgd"));
        const QByteArray before = env.readFile(c.path);
        try {
            app::openBudgetSession(env.session, c.path);
            ADD_FAILURE() << "opened " << c.path.size();
        } catch (const budget::OpenRefusal& refusal) {
            EXPECT_TRUE(refusal.description().startsWith(QString::fromLatin1(c.reason)))
                << refusal.description().toStdString();
        }
        EXPECT_FALSE(env.session.hasBudget());
        EXPECT_EQ(env.readFile(c.path), before);
    }
}

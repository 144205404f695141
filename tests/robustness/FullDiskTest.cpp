#include "budget/BudgetFile.h"
#include "budget/Planning.h"
#include "support/DamagedBudget.h"
#include "tests/robustness/AppRun.h"
#include "tests/robustness/Child.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace budget;
using robustness::Child;

namespace {

// Every file under `root` with its bytes.
QMap<QString, QByteArray> treeBytes(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(root).relativeFilePath(file), testing_support::fileBytes(file));
    }
    return files;
}

} // namespace

// Each writing operation of the program meets a full disk (no file may grow
// past a few bytes or one page, so writes fail with EFBIG): it reports the
// failure, and every file is as it was before, with nothing left beside.
TEST(FullDisk, EveryWriteReportsTheFailureAndChangesNothing)
{
    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return dir.filePath(name); };
    const QString budget = path("budget.bgd");
    {
        Database db = createBudget(budget);
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Category 0'), ('Category 1'),"
                " ('Category 2')");
    }
    testing_support::addManyExpenses(budget, 500);
    {
        Database db = openBudget(budget);
        db.exec("DELETE FROM \"Dépenses\" WHERE rowid % 3 = 0"); // something for compaction to do
    }
    createBudget(path("source.bgd")).close();
    testing_support::addManyExpenses(path("source.bgd"), 50);
    ASSERT_TRUE(QDir(dir.path()).mkpath("app"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("backup"));
    QFile options(path("app/Options.ini"));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[Files]\r\nLastFile=" + budget.toUtf8() + "\r\n");
    options.close();
    QFile olderCopy(path("backup/budget.bgd"));
    ASSERT_TRUE(olderCopy.open(QIODevice::WriteOnly));
    olderCopy.write("an older copy");
    olderCopy.close();

    // A budget with the hot journal of a killed deletion beside it: its
    // check needs a copy of both.
    const QString crashed = path("crashed.bgd");
    {
        ASSERT_TRUE(QFile::copy(budget, path("crashing.bgd")));
        Database db = openBudget(path("crashing.bgd"));
        db.exec("PRAGMA cache_size = 2");
        db.exec("BEGIN");
        db.exec("DELETE FROM \"Dépenses\"");
        ASSERT_TRUE(QFile::copy(path("crashing.bgd"), crashed));
        ASSERT_TRUE(QFile::copy(path("crashing.bgd-journal"), crashed + "-journal"));
        db.exec("ROLLBACK");
    }
    ASSERT_EQ(inspectJournal(crashed), JournalKind::Hot);

    // A budget with free pages, which the exit compaction has to copy (one
    // that is already compact is left as it is).
    const QString loose = path("loose.bgd");
    {
        ASSERT_TRUE(QFile::copy(budget, loose));
        Database db = openBudget(loose);
        db.exec("CREATE TABLE filler (x); INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT"
                " i + 1 FROM n WHERE i < 200) SELECT randomblob(500) FROM n; DROP TABLE filler;");
    }

    struct Case {
        const char* name;
        qint64 limit;
        QStringList arguments;
    };
    const Case cases[] = {
        {"a save", 4096, {"save", budget}},
        {"a budget creation", 4096, {"create", path("new.bgd")}},
        {"a budget creation over an older file", 4096, {"create", path("source.bgd")}},
        {"the options file", 16, {"options", path("app/Options.ini"), path("elsewhere.bgd")}},
        {"the exit compaction", 4096, {"compact", loose, path("app/n_budget.mbd")}},
        {"an import", 4096, {"import", budget, path("source.bgd")}},
        {"the security copy", 4096, {"copy", budget, path("backup"), "budget.bgd"}},
        {"checking a journal beside the budget", 4096, {"open", crashed}},
    };
    const QMap<QString, QByteArray> before = treeBytes(dir.path());
    for (const Case& c : cases) {
        QStringList arguments = {QStringLiteral("full"), QString::number(c.limit)};
        arguments += c.arguments;
        Child child(arguments);
        const std::optional<QByteArray> outcome = child.readLine();
        ASSERT_TRUE(outcome) << c.name << ": " << child.failure().toStdString();
        EXPECT_TRUE(outcome->startsWith("failed")) << c.name << ": " << outcome->constData();
        EXPECT_FALSE(outcome->contains("not a valid")) << c.name << ": a full disk is no fault of the budget";
        EXPECT_EQ(treeBytes(dir.path()).keys(), before.keys()) << c.name;
        EXPECT_TRUE(treeBytes(dir.path()) == before) << c.name << ": a file changed";
        std::printf("%s on a full disk: %s\n", c.name, outcome->constData());
    }
    EXPECT_NO_THROW(openBudget(budget).close());
}

// A budget opened through the File menu in a month that has no follow-up
// rows yet, on a full disk: the rows cannot be written, so it is not
// opened, and the message gives the reason on a second line; nothing changes.
TEST(FullDisk, OpeningInAMonthWithoutFollowUpRowsSaysWhy)
{
    QTemporaryDir dir;
    const QString budget = dir.filePath("budget.bgd");
    {
        Database db = createBudget(budget);
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food'), ('Rent')");
        EnsureMonthFollowUp(db, "MARCH", 2026);
    }
    ASSERT_TRUE(QDir(dir.path()).mkpath("app"));
    const QMap<QString, QByteArray> before = treeBytes(dir.path());

    robustness::ChildSetup setup;
    setup.environment = QProcessEnvironment::systemEnvironment();
    setup.environment.insert("BUDGORA_HOME", dir.filePath("app"));
    setup.environment.insert("XDG_CONFIG_HOME", dir.filePath("app"));
    for (const char* today : {"2026-04-02", "2026-03-15"}) {
        SCOPED_TRACE(today);
        const robustness::AppRun run = robustness::runApp(
            {"--today", today, "--file-size-limit", "4096", "open", budget}, setup);
        ASSERT_TRUE(run.endedWell) << run.failure.toStdString();
        if (QByteArray(today) == "2026-03-15") {
            // The month has its rows: nothing to write, the budget opens.
            EXPECT_EQ(run.outcomeOf("open"), "opened");
            continue;
        }
        EXPECT_EQ(run.outcomeOf("open"), "not opened");
        const QStringList shown = run.dialogsOf("open");
        ASSERT_EQ(shown.size(), 1);
        const QStringList lines = shown.front().split('\n');
        ASSERT_EQ(lines.size(), 2) << shown.front().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Information: ") + QString::fromLatin1(NotABudgetMessage));
        EXPECT_TRUE(lines[1].startsWith("The follow-up of APRIL 2026 could not be written into it: "))
            << lines[1].toStdString();
        EXPECT_TRUE(treeBytes(dir.path()) == before) << "a file changed";
        std::printf("opening in a month without follow-up rows on a full disk: %s\n", lines[1].toUtf8().constData());
    }
}

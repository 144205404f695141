#include "budget/BudgetFile.h"
#include "budget/Schema.h"
#include "support/DamagedBudget.h"
#include "tests/robustness/Child.h"
#include "tests/robustness/Expenses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

using namespace budget;
using robustness::Child;

namespace {

class CrashTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A new budget holding the categories the child saves into.
    QString budgetWithCategories() const
    {
        const QString budget = path("budget.bgd");
        budget::Database db = budget::createBudget(budget);
        budget::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES (?1)"));
        for (int c = 0; c < robustness::CategoryCount; ++c) {
            insert.reset();
            insert.bind(1, robustness::categoryOf(c));
            insert.run();
        }
        return budget;
    }

    static qint64 count(const Database& db, const QString& sql)
    {
        Statement s = db.prepare(sql);
        s.next();
        return s.integer(0);
    }

    static QString integrity(const Database& db)
    {
        Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        QStringList lines;
        while (check.next())
            lines << check.text(0);
        return lines.join('\n');
    }

    static std::vector<qint64> rowCounts(const Database& db)
    {
        std::vector<qint64> counts;
        for (const TableLayout& table : budgetTables())
            counts.push_back(count(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name)));
        return counts;
    }

    QTemporaryDir dir;
    robustness::Random random;
};

} // namespace

// The child saves expenses through the program's own save and is killed at
// random moments: every save it reported is there, whole, with its
// category's recent stores, cities and last mode, and at most the one save
// it had committed but not yet reported is there besides.
TEST_F(CrashTest, KilledSavesLoseNothingCommittedAndLeaveNoHalfSave)
{
    const QString budget = budgetWithCategories();
    std::set<qint64> committed;
    qint64 next = 0;
    int killsWithSaves = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        Child child({QStringLiteral("save"), budget, QString::number(next)});
        std::set<qint64> reported;
        const int waitFor = random.between(0, 6);
        for (int i = 0; i < waitFor; ++i) {
            const std::optional<QByteArray> line = child.readLine();
            ASSERT_TRUE(line) << child.failure().toStdString();
            reported.insert(line->toLongLong());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, 5000)));
        for (const QByteArray& line : child.kill())
            reported.insert(line.toLongLong());

        Database db;
        ASSERT_NO_THROW(db = openBudget(budget));
        ASSERT_EQ(integrity(db), "ok");
        std::set<qint64> stored;
        Statement descriptions = db.prepare(QStringLiteral("SELECT Description FROM \"Dépenses\""));
        while (descriptions.next())
            stored.insert(descriptions.text(0).section(' ', 1).toLongLong());
        for (qint64 number : committed)
            ASSERT_TRUE(stored.count(number)) << "expense " << number << " was reported and is lost";
        for (qint64 number : reported)
            ASSERT_TRUE(stored.count(number)) << "expense " << number << " was reported and is lost";
        std::vector<qint64> unreported;
        for (qint64 number : stored)
            if (!committed.count(number) && !reported.count(number))
                unreported.push_back(number);
        ASSERT_LE(unreported.size(), 1u) << "only the save being reported at the kill may be there unreported";
        if (!unreported.empty()) {
            ASSERT_GE(unreported.front(), next);
        }
        committed = stored;
        if (!reported.empty())
            ++killsWithSaves;

        // The category of each one's last expense names its store, city and mode.
        std::map<int, qint64> lastOf;
        for (qint64 number : stored)
            lastOf[int(number % robustness::CategoryCount)] = number;
        for (const auto& [category, number] : lastOf) {
            Statement row = db.prepare(QStringLiteral(
                "SELECT Commerce1, Ville1, \"Dernier mode\" FROM \"Type de dépenses\" WHERE \"Type dépenses\" = ?1"));
            row.bind(1, robustness::categoryOf(category));
            ASSERT_TRUE(row.next());
            EXPECT_EQ(row.text(0), robustness::storeOf(number)) << "expense " << number;
            EXPECT_EQ(row.text(1), robustness::cityOf(number)) << "expense " << number;
            EXPECT_EQ(row.text(2), robustness::modeOf(number)) << "expense " << number;
        }
        if (!stored.empty())
            next = *stored.rbegin() + 1;
    }
    std::printf("%d kills, %d of them after saves; %zu expenses committed, none lost\n", cycles, killsWithSaves,
                committed.size());
}

// The child compacts the budget at exit and is killed at a random moment
// of it: the budget is whole, and the next compaction removes what the
// killed one left and does its work.
TEST_F(CrashTest, KilledCompactionsLoseNoBudgetAndTheNextOneCleansUp)
{
    const QString budget = path("budget.bgd");
    createBudget(budget).close();
    testing_support::addManyExpenses(budget, 3000);
    std::vector<qint64> expected;
    {
        Database db = openBudget(budget);
        db.exec(QStringLiteral("DELETE FROM \"Dépenses\" WHERE rowid % 2 = 0"));
        expected = rowCounts(db);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("app")));
    const QString temporary = path(QStringLiteral("app/n_budget.mbd"));

    // How long an uninterrupted compaction takes, to spread the kills over it.
    qint64 duration = 0;
    {
        Child child({QStringLiteral("compact"), budget, temporary});
        ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.readLine(), QByteArray("done 1")) << child.failure().toStdString();
        duration = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        child.kill();
    }

    int leftovers = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        {
            Child child({QStringLiteral("compact"), budget, temporary});
            ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
            std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, int(duration * 5 / 4))));
            child.kill();
        }
        if (QFileInfo::exists(temporary))
            ++leftovers;
        Database db;
        ASSERT_NO_THROW(db = openBudget(budget));
        ASSERT_EQ(integrity(db), "ok");
        ASSERT_EQ(rowCounts(db), expected);
        // Half the time the next compaction runs here; otherwise the next
        // killed one meets what this one left.
        if (random.between(0, 1) == 1) {
            ASSERT_TRUE(CompactBudget(db, budget, temporary)) << "a killed compaction stops the next one";
            EXPECT_FALSE(QFileInfo::exists(temporary));
        }
    }
    Database db = openBudget(budget);
    EXPECT_TRUE(CompactBudget(db, budget, temporary));
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(rowCounts(openBudget(budget)), expected);
    std::printf("%d kills during compactions of %lld us, %d left a temporary file; the budget stayed whole\n", cycles,
                static_cast<long long>(duration), leftovers);
}

// Another program saves while this one compacts, again and again: every
// save it reported is in the budget that compaction leaves.
TEST_F(CrashTest, SavesOfAnotherProgramDuringCompactionsAreNeverLost)
{
    const QString budget = budgetWithCategories();
    testing_support::addManyExpenses(budget, 1000);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("app")));
    const QString temporary = path(QStringLiteral("app/n_budget.mbd"));

    Child other({QStringLiteral("share"), budget, QStringLiteral("0")});
    std::set<qint64> reported;
    const std::optional<QByteArray> first = other.readLine();
    ASSERT_TRUE(first) << other.failure().toStdString();
    reported.insert(first->toLongLong());
    int compactions = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, 5000)));
        try {
            Database db = openBudget(budget);
            if (CompactBudget(db, budget, temporary))
                ++compactions;
        } catch (const DbError&) {
            // The other program's transaction was in the way; the next cycle tries again.
        }
    }
    for (const QByteArray& line : other.kill())
        reported.insert(line.toLongLong());
    Database db = openBudget(budget);
    ASSERT_EQ(integrity(db), "ok");
    std::set<qint64> stored;
    Statement descriptions =
        db.prepare(QStringLiteral("SELECT Description FROM \"Dépenses\" WHERE Description LIKE 'Expense %'"));
    while (descriptions.next())
        stored.insert(descriptions.text(0).section(' ', 1).toLongLong());
    for (qint64 number : reported)
        EXPECT_TRUE(stored.count(number)) << "expense " << number << " was reported and is lost";
    EXPECT_GT(compactions, 0);
    std::printf("%d compactions beside another program's %zu saves, none lost\n", compactions, reported.size());
}

#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/Compaction.h"
#include "budget/Schema.h"
#include "support/DamagedBudget.h"
#include "support/QtPrinters.h"
#include "tests/robustness/Child.h"
#include "tests/robustness/Expenses.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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

    // Every expense of the budget as one text, sorted: a multiset to compare.
    static QStringList expenseRows(const Database& db)
    {
        Statement rows = db.prepare(QStringLiteral(
            "SELECT \"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville FROM \"Dépenses\""));
        QStringList all;
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << (rows.isNull(i) ? QStringLiteral("<null>") : rows.text(i));
            all << fields.join('|');
        }
        all.sort();
        return all;
    }

    // Adds the expenses numbered `from` to `to` (excluded), each named
    // `prefix` and its number, in one transaction.
    static void addExpenses(const QString& budget, const QString& prefix, int from, int to)
    {
        Database db = openBudget(budget);
        Transaction transaction(db);
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        for (int n = from; n < to; ++n) {
            insert.reset();
            insert.bindAll(robustness::categoryOf(n), QDate(2025, 1, 1).addDays(n % 500), qint64(10000 + 37 * n),
                           robustness::modeOf(n), prefix + QString::number(n), robustness::storeOf(n),
                           robustness::cityOf(n));
            insert.run();
        }
        transaction.commit();
    }

    // The files of `directory`, hidden ones included.
    static QStringList filesIn(const QString& directory)
    {
        return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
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

// The child imports a source of a few thousand expenses, some of them
// already in the budget, takes them out again and imports again, and is
// killed at a random moment: the budget is sound and holds either the whole
// import or none of it, and every expense of its own.
TEST_F(CrashTest, KilledImportsAreWholeOrAbsent)
{
    const QString budget = budgetWithCategories();
    const QString source = path("source.bgd");
    createBudget(source).close();
    // The person's own 2000 expenses, 500 of which the source holds too;
    // 50 of those the source holds twice, which adds one copy each.
    addExpenses(budget, QStringLiteral("Own "), 0, 1500);
    addExpenses(budget, QStringLiteral("Shared "), 0, 500);
    addExpenses(source, QStringLiteral("Shared "), 0, 500);
    addExpenses(source, QStringLiteral("Shared "), 0, 50);
    addExpenses(source, QStringLiteral("Imported "), 0, 2500);

    // What the import adds: the new expenses, and a second copy of the
    // shared expenses the source holds twice.
    const QString added = path("added.bgd");
    createBudget(added).close();
    addExpenses(added, QStringLiteral("Imported "), 0, 2500);
    addExpenses(added, QStringLiteral("Shared "), 0, 50);
    QStringList none;
    QStringList whole;
    qint64 lastOwn = 0;
    {
        const Database db = openBudget(budget);
        none = expenseRows(db);
        lastOwn = count(db, QStringLiteral("SELECT max(rowid) FROM \"Dépenses\""));
        whole = none + expenseRows(openBudgetForReading(added));
        whole.sort();
    }
    ASSERT_EQ(whole.size(), none.size() + 2550);

    // How long an uninterrupted import takes, to spread the kills over it.
    qint64 duration = 0;
    {
        Child child({QStringLiteral("import"), budget, source});
        ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.readLine(), QByteArray("imported 2550")) << child.failure().toStdString();
        duration = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        ASSERT_EQ(child.readLine(), QByteArray("undone")) << child.failure().toStdString();
        child.kill();
    }

    int killedWhole = 0;
    int journals = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        {
            Child child({QStringLiteral("import"), budget, source});
            ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
            // Mostly inside the first import; now and then in the removal
            // that follows it or in the next import.
            std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, int(duration * 2))));
            child.kill();
        }
        if (QFileInfo::exists(budget + QStringLiteral("-journal")))
            ++journals;
        Database db;
        ASSERT_NO_THROW(db = openBudget(budget));
        ASSERT_EQ(integrity(db), "ok");
        const QStringList stored = expenseRows(db);
        // Both lists are sorted: a multiset inclusion.
        ASSERT_TRUE(std::includes(stored.begin(), stored.end(), none.begin(), none.end()))
            << "an expense of the budget was lost";
        if (stored == whole) {
            ++killedWhole;
            db.prepare(QStringLiteral("DELETE FROM \"Dépenses\" WHERE rowid > ?1")).bind(1, lastOwn).run();
        } else {
            ASSERT_EQ(stored.size(), none.size()) << "part of an import is in the budget";
            ASSERT_EQ(stored, none);
        }
    }
    std::printf("%d kills during imports of 3050 expenses (2550 added, %lld us each): %d left the import whole, "
                "%d none of it (%d with a journal, rolled back); no expense lost\n",
                cycles, static_cast<long long>(duration), killedWhole, cycles - killedWhole, journals);
}

// The child writes the security copy again and again and is killed at a
// random moment: the destination is absent, the older copy, or a whole and
// sound copy; the budget is untouched; and whatever the killed copy left
// beside is gone once the next copy is done.
TEST_F(CrashTest, KilledCopiesLeaveTheOlderCopyOrAWholeOneAndNoLitter)
{
    const QString budget = budgetWithCategories();
    testing_support::addManyExpenses(budget, 3000);
    const QByteArray budgetBytes = testing_support::fileBytes(budget);
    std::vector<qint64> expected;
    {
        const Database db = openBudgetForReading(budget);
        expected = rowCounts(db);
    }
    const QString older = path("older.bgd");
    createBudget(older).close();
    testing_support::addManyExpenses(older, 40);
    const QByteArray olderBytes = testing_support::fileBytes(older);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("backup")));
    const QString backup = path(QStringLiteral("backup"));
    const QString destination = path(QStringLiteral("backup/budget.bgd"));

    // How long an uninterrupted copy takes, to spread the kills over it.
    qint64 duration = 0;
    {
        Child child({QStringLiteral("copy"), budget, backup, QStringLiteral("budget.bgd")});
        ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.readLine(), QByteArray("copied")) << child.failure().toStdString();
        duration = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        child.kill();
    }

    const auto replaceFile = [](const QString& file, const QByteArray& bytes) {
        QFile::remove(file);
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    enum class Found { None, Older, Whole };
    Found found = Found::None;
    int absent = 0;
    int olderKept = 0;
    int whole = 0;
    int leftovers = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        // The copy meets no copy, an older one, or what the cycle before left.
        const int start = random.between(0, 2);
        if (start == 0) {
            QFile::remove(destination);
            found = Found::None;
        } else if (start == 1) {
            ASSERT_TRUE(replaceFile(destination, olderBytes));
            found = Found::Older;
        }
        {
            Child child({QStringLiteral("copy"), budget, backup, QStringLiteral("budget.bgd")});
            ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
            std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, int(duration * 2))));
            child.kill();
        }
        EXPECT_EQ(testing_support::fileBytes(budget), budgetBytes) << "the budget changed";
        EXPECT_EQ(filesIn(dir.path()).filter(QStringLiteral("budget.bgd")), QStringList({"budget.bgd"}))
            << "something was left beside the budget";

        const QStringList files = filesIn(backup);
        if (files.size() > 1 || (files.size() == 1 && files.front() != QLatin1String("budget.bgd")))
            ++leftovers;
        if (!QFileInfo::exists(destination)) {
            ASSERT_EQ(found, Found::None) << "the copy that was there is lost";
            ++absent;
        } else if (testing_support::fileBytes(destination) == olderBytes) {
            ASSERT_EQ(found, Found::Older) << "an older copy came back";
            ++olderKept;
        } else {
            Database copy;
            ASSERT_NO_THROW(copy = openBudgetForReading(destination));
            ASSERT_EQ(integrity(copy), "ok");
            ASSERT_EQ(rowCounts(copy), expected);
            found = Found::Whole;
            ++whole;
        }

        // Half the time the next copy is made here: it succeeds and leaves
        // nothing beside the copy; otherwise the next killed one meets what
        // this one left.
        if (random.between(0, 1) == 1) {
            const Database db = openBudget(budget);
            ASSERT_NO_THROW(writeBudgetCopy(db, backup, QStringLiteral("budget.bgd")));
            EXPECT_EQ(filesIn(backup), QStringList({"budget.bgd"})) << "a killed copy left a file behind";
            found = Found::Whole;
        }
    }
    std::printf("%d kills during security copies of %lld us: %d left no copy, %d the older one, %d a whole copy; "
                "%d left a temporary file, removed by the next copy; the budget untouched\n",
                cycles, static_cast<long long>(duration), absent, olderKept, whole, leftovers);
}

// A person copies an older budget back after a crash, leaving beside it the
// hot journal of the later budget's crash (a rename of a category, killed
// at a random moment): the journal belongs to another file. Opened as the
// program opens a budget, the older copy stays byte for byte as it was (its
// journal moved aside, never lost) or, should the rolled-back file pass
// every check, is replaced by a sound one: never left corrupt.
TEST_F(CrashTest, AJournalOfALaterCrashNeverRollsIntoAnOlderCopy)
{
    const QString budget = budgetWithCategories();
    testing_support::addManyExpenses(budget, 2000); // in the category "Food"
    {
        Database db = openBudget(budget);
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
    }
    const QByteArray older = testing_support::fileBytes(budget);
    {
        // The later budget: the program's own saves after the copy.
        Database db = openBudget(budget);
        for (qint64 number = 1; number <= 200; ++number)
            expenses::storeExpense(db, robustness::draftOf(number), QLatin1Char('.'));
    }
    const QByteArray later = testing_support::fileBytes(budget);
    const QString journal = budget + QStringLiteral("-journal");

    // How long one rename takes, to spread the kills over it.
    qint64 duration = 0;
    {
        Child child({QStringLiteral("rename"), budget, QStringLiteral("Food")});
        ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.readLine(), QByteArray("renamed")) << child.failure().toStdString();
        duration = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        child.kill();
    }

    int journals = 0;
    int unchanged = 0;
    int refused = 0;
    int replaced = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        QFile::remove(journal);
        // A few kills, until one leaves a hot journal.
        for (int attempt = 0; attempt < 4 && inspectJournal(budget) != JournalKind::Hot; ++attempt) {
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(path(name));
            {
                QFile file(budget);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(later);
            }
            Child child({QStringLiteral("rename"), budget, QStringLiteral("Food")});
            ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
            std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, int(duration * 2))));
            child.kill();
        }
        const bool hot = inspectJournal(budget) == JournalKind::Hot;
        if (!hot)
            continue; // killed between two transactions: nothing to put back over
        ++journals;
        const QByteArray crashJournal = testing_support::fileBytes(journal);
        // The older copy put back over the crashed budget; its journal stays.
        {
            QFile file(budget);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(older);
        }

        Child open({QStringLiteral("open"), budget});
        const std::optional<QByteArray> outcome = open.readLine(60000);
        ASSERT_TRUE(outcome) << open.failure().toStdString();
        const std::vector<QByteArray> rest = open.linesUntilExit(30000, nullptr);
        const QByteArray now = testing_support::fileBytes(budget);
        if (outcome->startsWith("refused")) {
            ++refused;
            ASSERT_EQ(now, older) << "a refused open changed the copy: " << outcome->constData();
            continue;
        }
        ASSERT_EQ(*outcome, "opened") << "the older copy is sound";
        // Opening on a day without follow-up rows writes the month's rows:
        // the copy is compared by its expenses, and checked in full.
        Database db = openBudgetForReading(budget);
        ASSERT_EQ(integrity(db), "ok") << "the copy was left corrupt";
        if (QFileInfo::exists(journal + ".does-not-belong")) {
            ++unchanged;
            ASSERT_FALSE(QFileInfo::exists(journal));
            ASSERT_EQ(testing_support::fileBytes(journal + ".does-not-belong"), crashJournal)
                << "the journal is kept, moved aside";
            ASSERT_FALSE(rest.empty()) << "the person is told";
            ASSERT_TRUE(rest.front().startsWith("notice ") && rest.front().contains("Nothing in the budget was changed"));
            ASSERT_EQ(count(db, QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 2000);
        } else {
            ++replaced;
        }
    }
    std::printf("%d restores of an older copy beside the hot journal of a later crash (renames of %lld us): %d left a "
                "hot journal; %d kept the copy as it was with the journal moved aside, %d refused unchanged, %d "
                "replaced by a rolled-back copy that passed the full check; none corrupt\n",
                cycles, static_cast<long long>(duration), journals, unchanged, refused, replaced);
}

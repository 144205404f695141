/*
 * Tests the lock that keeps a budget file to one holder. A held lock refuses every other
 * acquisition of the same file until it is released, whether the file is reached by its own path,
 * another spelling of it, a symbolic link or a hard link. A lock file left behind is taken over.
 * Where no lock file can be made, acquire still returns, unheld, with the reason in problem(). A
 * SQLite write lock held by another connection turns a write into a BudgetBusy refusal that saves
 * nothing.
 */
#include "budget/BudgetFile.h"
#include "budget/BudgetLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace budget;

namespace {

class BudgetLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // createBudget returns an open database, and closing it at once leaves only the file, so
        // each test starts with no connection and no lock on the budget.
        budget = dir.filePath(QStringLiteral("home.bgd"));
        createBudget(budget).close();
    }
    QTemporaryDir dir;
    QString budget;
};

} // namespace

// Two programs (here two openings in one process) never hold one budget.
TEST_F(BudgetLockTest, ASecondOpeningIsRefusedUntilTheFirstLetsGo)
{
    BudgetLock first = BudgetLock::acquire(budget);
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(first.problem().isEmpty());
    // The symbolic link is made before the loop so that the third spelling below reaches the same
    // file.
    ASSERT_TRUE(QFile::link(budget, dir.filePath(QStringLiteral("link.bgd"))));

    // Three spellings of one file: the path itself, one with a ./ component and the symbolic link.
    // Each refusal must name the budget's own path, so the lock follows the file that the spelling
    // resolves to, not the text.
    const QString spellings[] = {budget, dir.filePath(QStringLiteral("./home.bgd")),
                                 dir.filePath(QStringLiteral("link.bgd"))};
    for (const QString& spelling : spellings) {
        try {
            BudgetLock::acquire(spelling);
            ADD_FAILURE() << "a second lock was granted through " << spelling.toStdString();
        } catch (const BudgetInUse& refusal) {
            EXPECT_TRUE(refusal.description().contains(budget)) << refusal.description().toStdString();
        }
    }

    // Hard links name the file itself, here and in another directory: the
    // lock goes with the file, not with its name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    const QString hardLinks[] = {dir.filePath(QStringLiteral("second.bgd")),
                                 dir.filePath(QStringLiteral("elsewhere/home.bgd"))};
    for (const QString& hardLink : hardLinks) {
        // Each path is passed to ::link in the native file name encoding, and 0 means the hard
        // link was made.
        ASSERT_EQ(::link(QFile::encodeName(budget).constData(), QFile::encodeName(hardLink).constData()), 0);
        try {
            BudgetLock::acquire(hardLink);
            ADD_FAILURE() << "a second lock was granted through the hard link " << hardLink.toStdString();
        } catch (const BudgetInUse& refusal) {
            // A hard link shares no spelling with the budget path, so here only the wording of the
            // refusal is checked.
            EXPECT_TRUE(refusal.description().contains(QStringLiteral("open in another Budgora")))
                << refusal.description().toStdString();
        }
    }

    // The lock stays held through the move: acquisitions through a hard link and through the path
    // are still refused afterwards.
    BudgetLock moved = std::move(first); // the lock goes with the object
    EXPECT_THROW(BudgetLock::acquire(hardLinks[0]), BudgetInUse);
    EXPECT_THROW(BudgetLock::acquire(budget), BudgetInUse);
    // Releasing removes the lock file. After that, the path and then a hard link in another
    // directory can each be locked; the second acquisition expects the first temporary lock to be
    // gone by then.
    moved.release();
    EXPECT_FALSE(QFileInfo::exists(lockFilePath(budget))) << "no lock file left behind";
    EXPECT_TRUE(BudgetLock::acquire(budget).isHeld());
    EXPECT_TRUE(BudgetLock::acquire(hardLinks[1]).isHeld());
}

TEST_F(BudgetLockTest, ALockFileLeftByACrashedProgramIsTakenOver)
{
    // A lock file written by hand stands for one that no running holder owns. acquire must take it
    // over, and the lock it takes then refuses a second acquisition like any other.
    QFile leftOver(lockFilePath(budget));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.write("left by a program that ended without releasing it");
    leftOver.close();

    const BudgetLock lock = BudgetLock::acquire(budget);
    EXPECT_TRUE(lock.isHeld());
    EXPECT_THROW(BudgetLock::acquire(budget), BudgetInUse);
}

TEST_F(BudgetLockTest, WhereNoLockCanBeMadeTheBudgetIsStillOpenedAndTheReasonKept)
{
    // Something that is not a lock file stands in its place.
    ASSERT_TRUE(QDir().mkdir(lockFilePath(budget)));
    // A directory at the lock file's path can't be used as the lock file, so acquire returns an
    // unheld lock instead of throwing, and problem() names that path.
    const BudgetLock blocked = BudgetLock::acquire(budget);
    EXPECT_FALSE(blocked.isHeld());
    EXPECT_TRUE(blocked.problem().contains(lockFilePath(budget))) << blocked.problem().toStdString();
    ASSERT_TRUE(QDir().rmdir(lockFilePath(budget)));

    // A read-only directory (root writes in it all the same).
    if (::geteuid() != 0) {
        // Write permission on the directory is removed so that no lock file can be created. It is
        // restored right after acquire, before any check, so a failing expectation can't leave the
        // temporary directory undeletable.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const BudgetLock readOnly = BudgetLock::acquire(budget);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(readOnly.isHeld());
        EXPECT_TRUE(readOnly.problem().contains(lockFilePath(budget))) << readOnly.problem().toStdString();
    }
}

// Another tool (not a Budgora, so no lock file) holds the write lock past
// the wait: the refusal says so in plain words and nothing was written.
TEST_F(BudgetLockTest, AWriteLockHeldByAnotherToolIsToldAndNothingIsSaved)
{
    // A raw SQLite connection outside the program takes the write lock with BEGIN IMMEDIATE and
    // keeps it through the whole attempt below.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(budget).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    Database db = openBudget(budget);
    try {
        // The insert runs on the program's own connection. Once the busy wait runs out it must
        // fail as BudgetBusy, with a message in plain words rather than SQLite's own text.
        db.exec(QStringLiteral("INSERT INTO Mode (Mode) VALUES ('Card')"));
        ADD_FAILURE() << "a write went through another program's write lock";
    } catch (const BudgetBusy& busy) {
        EXPECT_TRUE(busy.description().startsWith(QStringLiteral("Another program is writing the budget file")))
            << busy.description().toStdString();
        EXPECT_TRUE(busy.description().contains(QStringLiteral("nothing was saved")));
        EXPECT_FALSE(busy.description().contains(QStringLiteral("database is locked")));
    }
    // The other connection commits its transaction and closes, so the count below reads the file
    // as committed and shows that the refused insert left no row.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    Statement modes = db.prepare(QStringLiteral("SELECT count(*) FROM Mode WHERE Mode = 'Card'"));
    ASSERT_TRUE(modes.next());
    EXPECT_EQ(modes.integer(0), 0);
}

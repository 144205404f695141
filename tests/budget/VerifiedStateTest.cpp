// A budget's own record of the state in which this program last verified
// it spares the full check at the next opening only while the file is
// exactly so; any change by another tool brings the full check back, which
// finds damage before anything is written.
#include "budget/BudgetFile.h"
#include "budget/Connection.h"
#include "budget/VerifiedState.h"
#include "support/DamagedBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace budget;
using testing_support::fileBytes;

namespace {

class VerifiedStateTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A budget of 300 expenses whose date index disagrees with its table:
    // only the full check finds it, so an opening that skips the check
    // does not see it.
    QString damagedBudget() const
    {
        const QString file = path("budget.bgd");
        Database db = createBudget(file);
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
        db.close();
        testing_support::addManyExpenses(file, 300);
        testing_support::desynchroniseIndex(file);
        return file;
    }

    static OpeningNotes opened(const QString& file, bool* damaged = nullptr)
    {
        OpeningNotes notes;
        Database db = openBudget(file, VerifiedBudgets(), &notes);
        if (damaged)
            *damaged = db.isDamaged();
        return notes;
    }

    static qint64 modifiedNs(const QString& file)
    {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    }

    QTemporaryDir dir;
};

// A plain connection of the SQLite library, as another tool opens a file.
void withPlainSqlite(const QString& file, const char* sql)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &handle), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
}

} // namespace

TEST_F(VerifiedStateTest, ABudgetAsLastVerifiedOpensWithoutAnyCheckAndRecordingAgainWritesNothing)
{
    const QString file = damagedBudget();
    EXPECT_FALSE(isAsLastVerified(file)) << "never recorded";
    ASSERT_TRUE(opened(file).checkedInFull);

    ASSERT_TRUE(recordVerifiedState(file));
    EXPECT_TRUE(isAsLastVerified(file));
    const QByteArray recorded = fileBytes(file);
    const qint64 recordedTime = modifiedNs(file);
    bool damaged = true;
    {
        OpeningNotes notes;
        Database db = openBudget(file, VerifiedBudgets(), &notes);
        EXPECT_FALSE(notes.checkedInFull) << "the record spares the full check (so this damage goes unseen)";
        EXPECT_TRUE(db.wasFoundAsLastVerified()) << "and the check behind the window";
        EXPECT_FALSE(db.changedSinceVerified());
        damaged = db.isDamaged();
    }
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(recordVerifiedState(file));
    EXPECT_EQ(fileBytes(file), recorded) << "a budget already as recorded is not written";
    EXPECT_EQ(modifiedNs(file), recordedTime);

    // The short form of opening never trusts the record.
    EXPECT_TRUE(openBudget(file).isDamaged());
}

// Whatever changed the file since it was recorded, the full check runs
// again, finds the damage, and the budget is opened read-only and left as
// it is.
TEST_F(VerifiedStateTest, AnyChangeByAnotherToolBringsTheFullCheckBack)
{
    const std::pair<const char*, std::function<void(const QString&)>> changes[] = {
        {"a commit by plain sqlite3",
         [](const QString& file) { withPlainSqlite(file, "INSERT INTO Password VALUES ('secret')"); }},
        {"a write-ahead log used and left",
         [](const QString& file) {
             withPlainSqlite(file, "PRAGMA journal_mode = WAL; INSERT INTO Password VALUES ('secret'); "
                                   "PRAGMA journal_mode = DELETE");
         }},
        {"bytes written in place, header and size kept",
         [](const QString& file) {
             const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
             ASSERT_GE(fd, 0);
             char bytes[4] = {};
             const off_t at = QFileInfo(file).size() - off_t(sizeof bytes);
             EXPECT_EQ(::pread(fd, bytes, sizeof bytes, at), 4);
             EXPECT_EQ(::pwrite(fd, bytes, sizeof bytes, at), 4);
             ::close(fd);
         }},
        {"a copy put back with the same bytes and times",
         [](const QString& file) {
             struct stat original {};
             ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &original), 0);
             const QString copy = file + ".copy";
             ASSERT_TRUE(QFile::copy(file, copy));
             const timespec times[2] = {original.st_atim, original.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
             ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
         }},
        {"an empty journal beside it", [](const QString& file) { QFile(file + "-journal").open(QIODevice::WriteOnly); }},
    };
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        const QString file = damagedBudget();
        ASSERT_TRUE(recordVerifiedState(file));
        make(file);
        if (!QFileInfo::exists(file + "-journal")) { // the file itself is as recorded then
            EXPECT_FALSE(isAsLastVerified(file));
        }
        const QByteArray before = fileBytes(file);
        {
            OpeningNotes notes;
            Database db = openBudget(file, VerifiedBudgets(), &notes);
            EXPECT_TRUE(notes.checkedInFull);
            EXPECT_TRUE(db.isDamaged()) << "the damage is found before anything is written";
            EXPECT_TRUE(db.isReadOnly());
        }
        EXPECT_EQ(fileBytes(file), before);
        QFile::remove(file + "-journal");
        QFile::remove(file);
    }
}

// The program's own commits do not count as changes by another; a commit
// of any other connection, even in this program, does.
TEST_F(VerifiedStateTest, OnlyCommitsOfOtherConnectionsCountAsChangesSinceTheBudgetWasVerified)
{
    const QString file = path("budget.bgd");
    createBudget(file).close();
    Database db = openBudget(file, VerifiedBudgets(), nullptr);
    EXPECT_FALSE(db.changedSinceVerified());
    db.exec("INSERT INTO Mode VALUES ('Cash')");
    {
        Transaction transaction(db);
        db.exec("INSERT INTO Mode VALUES ('Card')");
        transaction.commit();
    }
    EXPECT_FALSE(db.changedSinceVerified()) << "its own saves";
    {
        Database other = openConnection(file, FileAccess::ReadWrite);
        other.exec("INSERT INTO Mode VALUES ('Cheque')");
    }
    EXPECT_TRUE(db.changedSinceVerified());
    EXPECT_TRUE(Database().changedSinceVerified()) << "never verified";
}

TEST_F(VerifiedStateTest, AFileThatCannotTakeTheRecordIsLeftAsItWas)
{
    const QString file = path("budget.bgd");
    createBudget(file).close();
    // Older than the record's table, as another program or an older
    // Budgora left it.
    withPlainSqlite(file, "DROP TABLE budgora_verified_state; PRAGMA user_version = 3");
    QByteArray before = fileBytes(file);
    EXPECT_FALSE(recordVerifiedState(file));
    EXPECT_EQ(fileBytes(file), before);

    const QString readOnly = path("read-only.bgd");
    createBudget(readOnly).close();
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    if (QFileInfo(readOnly).isWritable())
        GTEST_SKIP() << "the tests run with the right to write any file";
    before = fileBytes(readOnly);
    EXPECT_FALSE(recordVerifiedState(readOnly));
    EXPECT_EQ(fileBytes(readOnly), before);
}

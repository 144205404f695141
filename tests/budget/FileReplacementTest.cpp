// The one way a budget file is replaced: the new file is checked against
// what it must hold before it takes the target's place.
#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/BudgetLock.h"
#include "budget/Compaction.h"
#include "budget/FileReplacement.h"
#include "support/DamagedBudget.h"
#include "support/Fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace budget;
using testing_support::fileBytes;

namespace {

class FileReplacementTest : public ::testing::Test {
protected:
    // Every file a test makes is put in the fixture's temporary directory, so files() sees all of
    // them and nothing else.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Hidden files are listed too, so a leftover dot-named temporary beside the target makes the
    // comparisons with the expected lists below fail.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Writes through raw SQLite, outside the budget code, and creates the file if it is missing.
    // An ASSERT failing here returns from this helper only, not from the calling test.
    static void runSql(const QString& file, const char* sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    // A budget with expenses, income and a category, as another tool makes
    // it (plain SQLite then changes its copies freely).
    QString budgetWithRows(const QString& name) const
    {
        const QString file = path(name);
        // The tables come from a shared schema written as another tool would make them, so the
        // budget code has not yet brought them to its own format.
        runSql(file, testing_support::ForeignBudgetSchema);
        // Two expenses of one category, one of them negative, plus income and a mode, so a spoiled
        // copy has several tables and kinds of value to differ in.
        runSql(file, "INSERT INTO Mode VALUES ('Cash');"
                     "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontMaxMois) VALUES ('Food', 5000000);"
                     "INSERT INTO Revenus VALUES ('Work', NULL, '2026-03-01', 25000000);"
                     "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-01', 123400, 'Cash', NULL, NULL, NULL),"
                     " ('Food', '2026-03-02', -5000, 'Cash', NULL, NULL, NULL);");
        return file;
    }

    // The directory and everything in it are removed with the fixture, so each test starts empty
    // and the exact file lists it expects hold.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileReplacementTest, ACopyThatDoesNotHoldWhatItCopiesNeverReplacesTheTarget)
{
    const QString original = budgetWithRows("original.bgd");
    // The figures are read from the original before any copy is spoiled; each replace() below is
    // checked against them.
    const BudgetFigures figures = figuresOf(openBudgetForReading(original));
    const QString target = path("target.bgd");
    ASSERT_TRUE(QFile::copy(original, target));
    // These bytes are the proof, after each refused replace(), that the target was not touched.
    const QByteArray targetBytes = fileBytes(target);

    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
    };
    // Each case spoils its own fresh copy of the original, so the changes never add up. Adding
    // 4294967296 (2^32) leaves the low 32 bits of the amount as they were, so a check that kept
    // only 32 bits would see no change.
    const Case cases[] = {
        {"an amount changed",
         [](const QString& copy) { runSql(copy, "UPDATE \"Dépenses\" SET Montant = 123401 WHERE Montant = 123400"); }},
        {"an amount changed beyond 32 bits",
         [](const QString& copy) { runSql(copy, "UPDATE Revenus SET Montant = Montant + 4294967296"); }},
        {"a row lost", [](const QString& copy) { runSql(copy, "DELETE FROM Mode"); }},
        {"another version", [](const QString& copy) { runSql(copy, "PRAGMA user_version = 3"); }},
        {"not a budget", [](const QString& copy) {
             QFile file(copy);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a budget");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("test")));
            ASSERT_TRUE(replacement.claim());
            // claim() leaves a file at the temporary path, and QFile::copy refuses to overwrite an
            // existing file, so it is removed before the copy.
            ASSERT_TRUE(QFile::remove(replacement.temporaryPath())); // copied afresh below
            ASSERT_TRUE(QFile::copy(original, replacement.temporaryPath()));
            c.spoil(replacement.temporaryPath());
            // A throw is expected for every kind of spoilt copy, including one that is not a
            // database at all.
            EXPECT_THROW(replacement.replace(figures), DbError);
        }
        EXPECT_EQ(fileBytes(target), targetBytes);
        EXPECT_EQ(files(), QStringList({"original.bgd", "target.bgd"})) << "nothing is left beside";
    }

    // The same copy unspoilt takes the target's place.
    {
        FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("test")));
        ASSERT_TRUE(replacement.claim());
        ASSERT_TRUE(QFile::remove(replacement.temporaryPath()));
        // The original gains a row after the copy source was chosen, and the figures passed below
        // are read again from it, so they describe exactly the bytes copied.
        runSql(original, "INSERT INTO Mode VALUES ('Visa')");
        ASSERT_TRUE(QFile::copy(original, replacement.temporaryPath()));
        replacement.replace(figuresOf(openBudgetForReading(original)));
    }
    // The temporary file is consumed by the replacement and the target now holds the original's
    // bytes.
    EXPECT_EQ(fileBytes(target), fileBytes(original));
    EXPECT_EQ(files(), QStringList({"original.bgd", "target.bgd"}));
}

TEST_F(FileReplacementTest, ATemporaryFileAnotherProgramWritesIsLeftToIt)
{
    const QString target = path("target.bgd");
    FileReplacement first(target, temporaryBeside(target, QStringLiteral("test")));
    ASSERT_TRUE(first.claim());
    {
        FileReplacement second(target, temporaryBeside(target, QStringLiteral("test")));
        // While the first replacement holds the temporary file, a second one cannot claim it, and
        // it says why through problem().
        EXPECT_FALSE(second.claim());
        EXPECT_FALSE(second.problem().isEmpty());
        // The figures hardly matter here: replace() must refuse because the claim failed.
        EXPECT_THROW(second.replace(emptyBudgetFigures(0)), DbError);
    }
    // Destroying the second replacement must not delete the file that the first one holds.
    EXPECT_TRUE(QFile::exists(first.temporaryPath())) << "the other replacement's file stays";
}

TEST_F(FileReplacementTest, ANewBudgetReplacesAFileOnlyWhenWhole)
{
    const QString target = budgetWithRows("budget.bgd");
    // What a creation killed midway left behind.
    runSql(path(".budget.bgd.budgora-new"), "CREATE TABLE half (x)");
    writeNewBudget(target);
    EXPECT_EQ(files(), QStringList({"budget.bgd"}));
    // The rows of the old budget are gone: the target is now an empty budget at the latest
    // version.
    EXPECT_EQ(figuresOf(openBudgetForReading(target)), emptyBudgetFigures(BudgetFormat::current().latestVersion()));
    // The umask can only be read by setting it, so it is set to zero and at once put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    // With umask 022 this expects 0644; with umask 077 it expects 0600.
    EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask) << "the permissions of a budget the engine makes";
}

// A budget that another program holds open is never replaced under it, by
// any of the writers that go through a replacement, whether it holds the
// budget by this name or through another (a hard link): the file stays as
// it was and nothing is left beside it.
TEST_F(FileReplacementTest, ABudgetHeldByAnotherProgramIsNeverReplaced)
{
    const QString source = budgetWithRows("source.bgd");
    // The target sits in its own subdirectory, so the listing checked below holds only what the
    // writers leave next to it.
    QDir().mkpath(path("disk"));
    const QString target = path("disk/budget.bgd");
    const QString otherName = path("other name.bgd");
    // Each writer that goes through a replacement must throw BudgetInUse. The compaction's false
    // result is turned into that throw, and the claim is expected to throw rather than return
    // false.
    const std::vector<std::pair<const char*, std::function<void()>>> writers = {
        {"a new budget", [&] { writeNewBudget(target); }},
        {"the security copy", [&] { writeBudgetCopy(openBudget(source), path("disk"), QStringLiteral("budget.bgd")); }},
        {"a compaction", [&] {
             Database db = openBudget(target);
             if (!CompactBudget(db, target, path("n_budget.mbd")))
                 throw BudgetInUse(target);
         }},
        {"a replacement", [&] {
             FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("test")));
             replacement.claim();
         }},
    };
    // The lock is taken by the target's name in one round and by the hard link's name in the
    // other; both must block the writers.
    for (const QString& heldAs : {target, otherName}) {
        QFile::remove(target);
        QFile::remove(otherName);
        runSql(target, testing_support::ForeignBudgetSchema);
        runSql(target, "INSERT INTO Mode VALUES ('Kept')");
        // Upgrading before taking the bytes matters: otherwise the compaction writer's own
        // openBudget could change them, and the byte comparison would fail for that reason.
        openBudget(target).close(); // brought to the current format first
        // The hard link makes both names refer to the same file.
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(otherName).constData()), 0);
        const QByteArray before = fileBytes(target);
        // This lock stands for the other program. It is held for the whole round, across every
        // writer.
        const BudgetLock other = BudgetLock::acquire(heldAs);
        ASSERT_TRUE(other.isHeld());
        const QStringList filesBefore = QDir(path("disk")).entryList(QDir::Files | QDir::Hidden);
        for (const auto& [name, write] : writers) {
            EXPECT_THROW(write(), BudgetInUse) << name << " onto a budget held as " << heldAs.toStdString();
            EXPECT_EQ(fileBytes(target), before) << name;
            EXPECT_EQ(QDir(path("disk")).entryList(QDir::Files | QDir::Hidden), filesBefore) << name;
        }
    }
}

// The program's own lock on its budget lets its own replacements through,
// and no other lock stands in for it.
TEST_F(FileReplacementTest, TheCallersOwnLockLetsItsReplacementThrough)
{
    const QString target = budgetWithRows("budget.bgd");
    const BudgetLock own = BudgetLock::acquire(target);
    const BudgetLock unrelated = BudgetLock::acquire(path("unrelated.bgd"));
    // A lock on some other file does not count as the caller's own lock on the target.
    EXPECT_THROW(writeNewBudget(target, BudgetFormat::current(), &unrelated), BudgetInUse);
    writeNewBudget(target, BudgetFormat::current(), &own);
    EXPECT_EQ(figuresOf(openBudgetForReading(target)), emptyBudgetFigures(BudgetFormat::current().latestVersion()));

    Database db = openBudget(target);
    // With the program's own lock the compaction succeeds, even though the budget is open at the
    // same time through db.
    EXPECT_TRUE(CompactBudget(db, target, path("n_budget.mbd"), &own));
}

// A verified file copied byte for byte counts only when its bytes, as read
// and as read back from the disk, have the hash it was verified with.
TEST_F(FileReplacementTest, AByteForByteCopyReplacesTheTargetOnlyWithTheVerifiedBytes)
{
    const QString verified = budgetWithRows("verified.bgd");
    // Hex digest of the bytes as they are now; it goes stale at the insert below.
    const QByteArray sha256 = QCryptographicHash::hash(fileBytes(verified), QCryptographicHash::Sha256).toHex();
    const QString target = path("target.bgd");
    // The target starts as a different budget, so a successful copy visibly changes its bytes.
    ASSERT_TRUE(QFile::copy(budgetWithRows("other.bgd"), target));
    const QByteArray targetBytes = fileBytes(target);
    {
        // Changed since it was verified: refused.
        runSql(verified, "INSERT INTO Mode VALUES ('Visa')");
        FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("test")));
        ASSERT_TRUE(replacement.claim());
        // The hash no longer matches the file's bytes, so the copy is refused.
        EXPECT_THROW(replacement.replaceByCopyOf(verified, sha256), DbError);
    }
    EXPECT_EQ(fileBytes(target), targetBytes);
    EXPECT_EQ(files(), QStringList({"other.bgd", "target.bgd", "verified.bgd"})) << "nothing is left beside";
    {
        // The hash is taken again over the current bytes, so this copy matches what it was
        // verified with.
        const QByteArray now = QCryptographicHash::hash(fileBytes(verified), QCryptographicHash::Sha256).toHex();
        FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("test")));
        ASSERT_TRUE(replacement.claim());
        replacement.replaceByCopyOf(verified, now);
    }
    // The target now holds exactly the verified file's bytes, and nothing is left beside it.
    EXPECT_EQ(fileBytes(target), fileBytes(verified));
    EXPECT_EQ(files(), QStringList({"other.bgd", "target.bgd", "verified.bgd"}));
}

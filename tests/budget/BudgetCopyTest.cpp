// The security copy of the open budget: written whole or not at all, an
// older copy kept until the new one is complete.
#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/TemporaryClaim.h"
#include "support/DamagedBudget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace budget;
using testing_support::fileBytes;

namespace {

qint64 expenseCount(const Database& db)
{
    Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"Dépenses\""));
    count.next();
    return count.integer(0);
}

// A tmpfs of `size` mounted at `at` for the fixture's lifetime; root only.
class SmallDisk {
public:
    SmallDisk(const QString& at, const char* options) : at_(at)
    {
        QDir().mkpath(at);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(at_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    void remountReadOnly()
    {
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(at_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }

private:
    QString at_;
    bool mounted_ = false;
};

class BudgetCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        budgetPath = dir.filePath(QStringLiteral("home/My budget.bgd"));
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        createBudget(budgetPath);
        testing_support::addManyExpenses(budgetPath, 3000);
        db = openBudget(budgetPath);
    }

    // The older copy a disk already holds.
    QByteArray putOlderCopy(const QString& directory)
    {
        const QString older = QDir(directory).filePath(QStringLiteral("My budget.bgd"));
        {
            Database old = createBudget(older);
        }
        return fileBytes(older);
    }

    QStringList filesIn(const QString& directory) const
    {
        return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QString budgetPath;
    Database db;
};

} // namespace

TEST_F(BudgetCopyTest, TheCopyReplacesAnOlderOneAndTheBudgetStaysOpen)
{
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    putOlderCopy(disk);

    const QString written = writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd"));
    EXPECT_EQ(written, QDir(disk).filePath(QStringLiteral("My budget.bgd")));
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("My budget.bgd")});
    EXPECT_EQ(expenseCount(openBudgetForReading(written)), 3000);

    // The budget is still open and writable, and a second copy follows it.
    Statement add = db.prepare(QStringLiteral(
        "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES ('Food', '2026-01-01', 1, 'Cash')"));
    add.run();
    writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd"));
    EXPECT_EQ(expenseCount(openBudgetForReading(written)), 3001);
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("My budget.bgd")});
}

// The copy has the budget's access rights, whatever an older copy had.
TEST_F(BudgetCopyTest, TheCopyKeepsTheBudgetsMode)
{
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    putOlderCopy(disk);
    const QString copy = QDir(disk).filePath(QStringLiteral("My budget.bgd"));
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0600), 0);
    for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0600)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(budgetPath).constData(), mode), 0);
        writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd"));
        struct stat written {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &written), 0);
        EXPECT_EQ(written.st_mode & 0777, mode) << std::oct << mode;
    }
}

TEST_F(BudgetCopyTest, AMissingOrSelfDestinationIsRefused)
{
    const QByteArray budgetBytes = fileBytes(budgetPath);
    EXPECT_THROW(writeBudgetCopy(db, dir.filePath(QStringLiteral("nowhere")), QStringLiteral("My budget.bgd")), DbError);
    EXPECT_THROW(writeBudgetCopy(db, QString(), QStringLiteral("My budget.bgd")), DbError);
    // The budget's own directory: the copy would replace the budget.
    EXPECT_THROW(writeBudgetCopy(db, dir.filePath(QStringLiteral("home")), QStringLiteral("My budget.bgd")), DbError);
    EXPECT_EQ(fileBytes(budgetPath), budgetBytes);
    EXPECT_EQ(filesIn(dir.filePath(QStringLiteral("home"))).filter(QStringLiteral("budgora-copy")), QStringList());
}

// The temporary file beside the copy: one a killed copy left is removed by
// the next copy; one that another program is writing stops this copy.
TEST_F(BudgetCopyTest, ALeftoverTemporaryFileIsRemovedAndOneInUseIsLeftAlone)
{
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    const QByteArray older = putOlderCopy(disk);
    const QString temporary = QDir(disk).filePath(QStringLiteral(".My budget.bgd.budgora-copy"));

    {
        TemporaryClaim other;
        ASSERT_TRUE(other.claim(temporary));
        try {
            writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd"));
            ADD_FAILURE() << "a copy was written beside another one being written";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.description().contains(QStringLiteral("another program"))) << error.what();
        }
        EXPECT_EQ(fileBytes(QDir(disk).filePath(QStringLiteral("My budget.bgd"))), older);
        EXPECT_TRUE(QFile::exists(temporary));
    }

    // The other program was killed: its file stays, half written, and no
    // one holds it.
    QFile left(temporary);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray(10000, 'x'));
    left.close();
    writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd"));
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("My budget.bgd")});
    EXPECT_EQ(expenseCount(openBudgetForReading(QDir(disk).filePath(QStringLiteral("My budget.bgd")))), 3000);
}

TEST_F(BudgetCopyTest, AWriteThatFailsHalfWayLeavesTheOlderCopyAndNoPartialFile)
{
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    const QByteArray older = putOlderCopy(disk);

    // Files of this process may not grow past 64 KiB: the backup fails in
    // the middle of writing, as on a disk that fills up.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_THROW(writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd")), DbError);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("My budget.bgd")});
    EXPECT_EQ(fileBytes(QDir(disk).filePath(QStringLiteral("My budget.bgd"))), older);
    EXPECT_EQ(expenseCount(db), 3000);
}

TEST_F(BudgetCopyTest, AFullOrReadOnlyDiskKeepsTheOlderCopy)
{
    const QString disk = dir.filePath(QStringLiteral("small"));
    SmallDisk small(disk, "size=160k");
    if (!small.mounted())
        GTEST_SKIP() << "a small file system needs root to mount";
    const QByteArray older = putOlderCopy(disk);

    EXPECT_THROW(writeBudgetCopy(db, disk, QStringLiteral("My budget.bgd")), DbError);
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("My budget.bgd")});
    EXPECT_EQ(fileBytes(QDir(disk).filePath(QStringLiteral("My budget.bgd"))), older);

    small.remountReadOnly();
    Database tiny = createBudget(dir.filePath(QStringLiteral("tiny.bgd")));
    EXPECT_THROW(writeBudgetCopy(tiny, disk, QStringLiteral("My budget.bgd")), DbError);
    EXPECT_EQ(fileBytes(QDir(disk).filePath(QStringLiteral("My budget.bgd"))), older);
}

// The File commands that import the expenses of another budget and write a
// security copy, run from the menu of the main window with scripted dialogs.
#include "AppFixtures.h"

#include "budget/BudgetFile.h"
#include "platform/RemovableDisk.h"
#include "support/DamagedBudget.h"
#include "transfers/BudgetTransfers.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

using app_testing::AppEnvironment;
using app_testing::menuEnabled;
using app_testing::trigger;

namespace {

// A removable disk at a directory of the test's choosing.
class FakeDisk final : public platform::RemovableDisk {
public:
    // The constructor installs this object as the platform's removable disk and the destructor
    // installs null, so a FakeDisk must outlive every Securite trigger in its test. destination()
    // returns whatever `at` holds at the moment it is asked, so a test may change `at` between
    // triggers; below, both an empty string and a directory that was never created are tried.
    FakeDisk() { platform::install(static_cast<platform::RemovableDisk*>(this)); }
    ~FakeDisk() override { platform::install(static_cast<platform::RemovableDisk*>(nullptr)); }
    QString destination() const override { return at; }
    QString at;
};

// count(*) always yields exactly one row, so the result of next() is not checked before column 0
// is read.
qint64 expenseCount(const budget::Database& db)
{
    budget::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"Dépenses\""));
    count.next();
    return count.integer(0);
}

// The date and the amount bind to ?1 and ?2 in that order; category 'Food' and mode 'Cash' are
// fixed, so two calls with the same date and amount give rows identical in every column this
// helper sets.
void addExpense(budget::Database& db, const QString& date, qint64 amount)
{
    db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                              "VALUES ('Food', ?1, ?2, 'Cash')"))
        .bindAll(date, amount)
        .run();
}

// Each test starts from a fresh AppEnvironment whose home.bgd is open in a main window. Members
// are destroyed in reverse order, so `main` goes before `env` it was made from.
class BudgetTransfersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        budgetPath = env.makeBudget(env.file("home.bgd"));
        main = env.makeMainWindow();
        ASSERT_TRUE(main->openBudgetFile(budgetPath));
        // Dialogs recorded while SetUp opened the budget are dropped, so every test's checks on
        // `shown` see only what its own commands showed.
        env.dialogs.shown.clear();
    }

    // A budget beside the current one holding `expenses` expenses of March.
    QString sourceWith(int expenses)
    {
        // The source is always named laptop.bgd beside the current budget. Amounts are 10000 + i,
        // so with three expenses they are 10000, 10001 and 10002, and only the first equals a row
        // the import test puts in the home budget first; all rows go in under one transaction,
        // which matters for the 30000 rows of the cancel test.
        const QString path = env.makeBudget(env.file("laptop.bgd"));
        budget::Database db = budget::openBudget(path);
        budget::Transaction transaction(db);
        for (int i = 0; i < expenses; ++i)
            addExpense(db, QStringLiteral("2026-03-02"), 10000 + i);
        transaction.commit();
        return path;
    }

    const platform::UserDialogs* dialogs() const { return &env.dialogs; }
    // Both findChild results are dereferenced unchecked, so this needs a widget named Status1
    // holding a QLabel named Label1 in the main window.
    QString statusLine() const
    {
        return main->findChild<QWidget*>(QStringLiteral("Status1"))->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    }

    AppEnvironment env;
    QString budgetPath;
    std::unique_ptr<app::MDIForm1> main;
};

} // namespace

// The home budget holds one expense equal to the source's first, so of the source's three rows two
// are added and one is reported present, leaving 3 rows. The amounts 10000 + 10001 + 10002 = 30003
// are what the status line must show as MARCH : 3.00$.
TEST_F(BudgetTransfersTest, ImportMergesTheChosenBudgetAndRefreshesTheTotals)
{
    EXPECT_TRUE(menuEnabled(*main, "Exporter"));
    EXPECT_TRUE(menuEnabled(*main, "Securite"));
    addExpense(env.session.db, QStringLiteral("2026-03-02"), 10000); // already in the source too
    const QString source = sourceWith(3);

    // One file answer is scripted; the chooser takes it as the file picked.
    env.dialogs.fileAnswers = {source};
    trigger(*main, "Exporter");

    // Exactly two dialogs: the file chooser first, then the information message that reports the
    // counts.
    ASSERT_EQ(env.dialogs.shown.size(), 2u);
    EXPECT_EQ(env.dialogs.shown[0].kind, "open");
    EXPECT_EQ(env.dialogs.shown[0].title, "Choose your import database source.");
    EXPECT_EQ(env.dialogs.shown[1].title, "Information");
    EXPECT_EQ(env.dialogs.shown[1].icon, platform::MessageIcon::Information);
    EXPECT_EQ(env.dialogs.shown[1].text, QStringLiteral("All expenses from ") + source +
                                             QStringLiteral(" were transferred correctly into the database ") +
                                             budgetPath + QStringLiteral(".\n2 expenses added, 1 already present."));
    EXPECT_EQ(expenseCount(env.session.db), 3);
    EXPECT_TRUE(statusLine().contains(QStringLiteral("MARCH : 3.00$"))) << statusLine().toStdString();
    // No override cursor may remain once the command returns, whatever busy cursor it set during
    // the import.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Cancelling the dialog changes nothing.
    env.dialogs.shown.clear();
    // This second trigger relies on the single scripted file answer having been used up by the
    // first, so the chooser returns no file and the command must stop without any message or
    // insert.
    trigger(*main, "Exporter");
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());
    EXPECT_EQ(expenseCount(env.session.db), 3);
}

TEST_F(BudgetTransfersTest, ImportRefusesTheBudgetItselfAndFilesThatAreNotBudgets)
{
    addExpense(env.session.db, QStringLiteral("2026-03-02"), 10000);
    ASSERT_TRUE(QFile::link(budgetPath, env.file("link.bgd")));
    // ::link makes a hard link and returns 0 on success; QFile::encodeName gives the file name in
    // the local 8-bit encoding that the C call expects.
    ASSERT_EQ(::link(QFile::encodeName(budgetPath).constData(), QFile::encodeName(env.file("hard.bgd")).constData()), 0);
    env.writeFile(env.file("notes.bgd"), "plain text");

    // A symbolic link, a hard link and a path with a "/./" step all name the open budget, and each
    // must be refused with budgetPath in the message, so comparing path text alone would not pass.
    for (const QString& itself : {env.file("link.bgd"), env.file("hard.bgd"), env.appDir.path() + "/./home.bgd"}) {
        env.dialogs.shown.clear();
        env.dialogs.fileAnswers = {itself};
        trigger(*main, "Exporter");
        EXPECT_EQ(env.dialogs.messageTexts(),
                  QStringList{QStringLiteral("You cannot import ") + budgetPath + QStringLiteral(" from itself.")});
    }
    env.dialogs.shown.clear();
    env.dialogs.fileAnswers = {env.file("notes.bgd")};
    trigger(*main, "Exporter");
    ASSERT_NE(env.dialogs.last(), nullptr);
    EXPECT_EQ(env.dialogs.last()->title, "Information");
    EXPECT_EQ(env.dialogs.last()->text, "Your file is not a valid .bgd database.");
    EXPECT_EQ(expenseCount(env.session.db), 1);

    // A budget whose expenses cannot be read: the reason follows on a second line.
    const QString damaged = env.file("damaged.bgd");
    // 3000 expenses spread the table over several leaf pages, so damaging only the last one leaves
    // a file that opens but whose expenses cannot all be read.
    budget::createBudget(damaged);
    testing_support::addManyExpenses(damaged, 3000);
    testing_support::damagePage(damaged, testing_support::leafPagesOf(damaged, QStringLiteral("Dépenses")).back());
    env.dialogs.shown.clear();
    env.dialogs.fileAnswers = {damaged};
    trigger(*main, "Exporter");
    ASSERT_NE(env.dialogs.last(), nullptr);
    const QStringList lines = env.dialogs.last()->text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << env.dialogs.last()->text.toStdString();
    EXPECT_EQ(lines[0], "Your file is not a valid .bgd database.");
    EXPECT_FALSE(lines[1].isEmpty());
    // The count is still 1, so nothing from the damaged source was kept, not even the rows before
    // the damaged page.
    EXPECT_EQ(expenseCount(env.session.db), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// 30000 source rows keep the import running long enough for the progress window to appear and be
// cancelled.
TEST_F(BudgetTransfersTest, CancellingTheProgressWindowChangesNothing)
{
    const QString source = sourceWith(30000);
    env.dialogs.fileAnswers = {source};
    bool cancelled = false;
    QTimer clicker;
    // A zero-interval timer fires whenever events are processed, so the click can only happen
    // while Exporter is processing events. The `cancelled` flag limits it to one click on the
    // first visible progress window.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* progress = main->findChild<QProgressDialog*>(QStringLiteral("ImportProgress"));
        if (!progress || !progress->isVisible() || cancelled)
            return;
        QPushButton* cancel = progress->findChild<QPushButton*>();
        // ASSERT_NE inside the lambda returns only from the lambda, not from the test.
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelled = true;
    });
    clicker.start(0);

    // Exporter is called directly rather than through the menu, with a zero-millisecond duration
    // as its third argument.
    transfers::Exporter(*main, env.session, std::chrono::milliseconds(0));

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());
    // The home budget started empty in this test, so any row kept from a partly run import would
    // show here.
    EXPECT_EQ(expenseCount(env.session.db), 0);
    // The progress window must be destroyed, not just hidden, once the command returns.
    EXPECT_EQ(main->findChild<QProgressDialog*>(QStringLiteral("ImportProgress")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BudgetTransfersTest, SecurityCopyAsksThenWritesOntoTheDisk)
{
    FakeDisk disk;
    disk.at = env.file("usb");
    QDir().mkpath(disk.at);
    addExpense(env.session.db, QStringLiteral("2026-03-02"), 10000);

    // With no answer scripted the question counts as No, and the check below shows nothing is
    // written in that case.
    trigger(*main, "Securite"); // unscripted: No
    ASSERT_EQ(env.dialogs.shown.size(), 1u);
    const auto& question = env.dialogs.shown[0];
    EXPECT_EQ(question.title, QStringLiteral("Security copy of ") + budgetPath);
    EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
    // The copy's path is the disk destination plus the budget's file name home.bgd.
    EXPECT_EQ(question.text, QStringLiteral("Please insert a removable disk to make your security copy.\n\n"
                                            "The copy will be written to ") +
                                 disk.at + QStringLiteral("/home.bgd.\n\nIs your disk is correctly inserted ?"));
    EXPECT_FALSE(QFileInfo::exists(disk.at + "/home.bgd"));

    env.dialogs.shown.clear();
    env.dialogs.answers = {platform::Answer::Yes};
    trigger(*main, "Securite");
    ASSERT_EQ(env.dialogs.shown.size(), 2u);
    EXPECT_EQ(env.dialogs.shown[1].text,
              QStringLiteral("The security copy of ") + budgetPath + QStringLiteral(" is ") + disk.at + "/home.bgd.");
    // The copy is opened for reading only and must hold the one expense added above.
    EXPECT_EQ(expenseCount(budget::openBudgetForReading(disk.at + "/home.bgd")), 1);
    // The budget stays open in the session after being copied.
    EXPECT_TRUE(env.session.hasBudget());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BudgetTransfersTest, SecurityCopyFailuresKeepTheBudgetCurrent)
{
    FakeDisk disk;
    const QString failure = QStringLiteral("You cannot make a security copy from this point.");
    // An empty destination and a directory that was never created must both fail with the same
    // title, icon and opening sentence; more text may follow that sentence.
    for (const QString& at : {QString(), env.file("unplugged")}) {
        disk.at = at;
        env.dialogs.shown.clear();
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, "Securite");
        ASSERT_NE(env.dialogs.last(), nullptr);
        EXPECT_EQ(env.dialogs.last()->title, "Problem with your disk.");
        EXPECT_EQ(env.dialogs.last()->icon, platform::MessageIcon::Information);
        EXPECT_TRUE(env.dialogs.last()->text.startsWith(failure)) << env.dialogs.last()->text.toStdString();
    }
    EXPECT_EQ(env.session.budgetPath, budgetPath);
    // Adding a row after both failures checks that the budget is still open and writable, not just
    // still named.
    addExpense(env.session.db, QStringLiteral("2026-03-02"), 10000); // still open and writable
    EXPECT_EQ(expenseCount(env.session.db), 1);
}

TEST(RemovableDisk, TheBackupDirectoryOfTheEnvironmentComesFirst)
{
    QTemporaryDir dir;
    // The environment variable wins over any mounted disk; it is unset before the second lookup,
    // which may then find nothing or a directory under /media/ or /run/media/.
    qputenv("BUDGORA_BACKUP_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(platform::LinuxRemovableDisk().destination(), dir.path());
    qunsetenv("BUDGORA_BACKUP_DIR");
    const QString found = platform::LinuxRemovableDisk().destination();
    EXPECT_TRUE(found.isEmpty() || found.startsWith("/media/") || found.startsWith("/run/media/")) << found.toStdString();
}

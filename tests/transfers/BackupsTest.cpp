// The automatic backups: rotation, a year of use under a fake clock,
// failing folders, and restore from the Backups window.
#include "AppFixtures.h"

#include "budget/BudgetFile.h"
#include "budget/FileReplacement.h"
#include "budget/VerifiedState.h"
#include "platform/AmountEdit.h"
#include "platform/RemovableDisk.h"
#include "support/FakeWorkspace.h"
#include "transfers/BackupKeeper.h"
#include "transfers/BackupRotation.h"
#include "transfers/Backups.h"
#include "transfers/BackupsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using app_testing::AppEnvironment;
using app_testing::trigger;
using testing_support::namedChild;

namespace {

QSet<QString> filesOf(const QString& folder)
{
    QSet<QString> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        names.insert(name);
    return names;
}

QSet<QString> backupsIn(const QString& folder)
{
    QSet<QString> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (transfers::parseBackupName(name))
            names.insert(name);
    return names;
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

qint64 expenseCount(const budget::Database& db)
{
    budget::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"Dépenses\""));
    count.next();
    return count.integer(0);
}

void addExpenses(budget::Database& db, int count, int amount = 1250)
{
    budget::Transaction transaction(db);
    budget::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Description) "
        "VALUES ('Food', '2026-03-02', ?1, 'Cash', ?2)"));
    for (int i = 0; i < count; ++i) {
        insert.reset();
        insert.bindAll(qint64(amount + i), QStringLiteral("expense number %1 with some words").arg(i));
        insert.run();
    }
    transaction.commit();
}

// ---------------------------------------------------------------- rotation

struct RotationCase {
    const char* name;
    QStringList backups;
    QStringList deleted;
};

QStringList tenToday()
{
    QStringList names;
    for (int second = 1; second <= 10; ++second)
        names << QStringLiteral("2026-12-13T10-00-%1 open.bgd").arg(second, 2, 10, QLatin1Char('0'));
    return names;
}

TEST(BackupRotation, KeepsExactlyTheNewestTheDaysTheWeeksTheMonthsAndTheRestores)
{
    // 13 December 2026 is a Sunday: its week starts on 7 December; the 8
    // weeks kept start on 19 October, the 14 days on 30 November, the 12
    // months in January 2026.
    const QDate today(2026, 12, 13);
    const std::vector<RotationCase> cases = {
        {"the ten newest of one day, and what is not a backup",
         tenToday() << "2026-12-13T10-00-00 open.bgd" << "my copy.bgd",
         {"2026-12-13T10-00-00 open.bgd"}},
        {"a backup before a restore stays however old",
         tenToday() << "2024-01-05T08-00-00 before restore.bgd" << "2024-01-05T09-00-00 open.bgd",
         {"2024-01-05T09-00-00 open.bgd"}},
        {"the newest of each day within 14 days, else of its week",
         tenToday() << "2026-12-01T08-00-00 open.bgd" << "2026-12-01T20-00-00 close.bgd"
                    << "2026-11-29T08-00-00 open.bgd" << "2026-11-29T20-00-00 close.bgd"
                    << "2026-11-28T20-00-00 close.bgd",
         {"2026-12-01T08-00-00 open.bgd", "2026-11-29T08-00-00 open.bgd", "2026-11-28T20-00-00 close.bgd"}},
        {"the newest of each week within 8 weeks, else of its month within 12",
         tenToday() << "2026-10-21T12-00-00 open.bgd" << "2026-10-23T12-00-00 open.bgd"
                    << "2026-10-14T12-00-00 open.bgd" << "2026-01-15T12-00-00 open.bgd"
                    << "2026-01-20T12-00-00 open.bgd" << "2025-12-31T12-00-00 open.bgd",
         {"2026-10-21T12-00-00 open.bgd", "2026-10-14T12-00-00 open.bgd", "2026-01-15T12-00-00 open.bgd",
          "2025-12-31T12-00-00 open.bgd"}},
        {"few backups: all of them, the newest above all",
         {"2025-06-01T12-00-00 open.bgd", "2024-06-01T12-00-00 before rename.bgd"},
         {}},
    };
    for (const RotationCase& test : cases) {
        QSet<QString> expected(test.backups.begin(), test.backups.end());
        for (const QString& gone : test.deleted)
            expected.remove(gone);
        EXPECT_EQ(transfers::keptByRotation(test.backups, today), expected) << test.name;
    }
}

TEST(BackupRotation, NamesSortByTimeAndSayTheReason)
{
    const QString name =
        transfers::backupFileName(QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0)), QStringLiteral("open"));
    EXPECT_EQ(name, QStringLiteral("2026-12-13T10-15-00 open.bgd"));
    const std::optional<transfers::BackupName> parsed = transfers::parseBackupName(name);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->taken, QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0)));
    EXPECT_EQ(parsed->reason, QStringLiteral("open"));
    for (const char* other : {"2026-12-13T10-15-00.bgd", "2026-13-13T10-15-00 open.bgd", "budget.bgd",
                              "2026-12-13T10-15-00 open.bgd-journal"})
        EXPECT_FALSE(transfers::parseBackupName(QString::fromUtf8(other))) << other;
}

// ---------------------------------------------------------------- a year of use

class BackupKeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        budgetPath = appDir.file(QStringLiteral("home.bgd"));
        testing_support::openNewBudget(session, budgetPath);
        addExpenses(session.db, 1000);
    }

    testing_support::TempAppDir appDir;
    testing_support::FixedClock clock{QDate(2026, 1, 1)};
    testing_support::ScriptedDialogs dialogs;
    platform::Session session;
    testing_support::FakeWorkspace workspace{session};
    QString budgetPath;
};

// Each step is one of the moments a backup is taken; after it, the folder
// holds exactly what rotation keeps of what was there and what the step
// added, and what the step added is a backup that passes the checks.
TEST_F(BackupKeeperTest, FourHundredDaysOfUseKeepExactlyWhatRotationKeeps)
{
    transfers::BackupKeeper keeper(workspace, session);
    const QString folder = keeper.folder();
    EXPECT_EQ(folder, transfers::defaultBackupFolder(budgetPath));
    EXPECT_TRUE(folder.startsWith(appDir.path() + QStringLiteral("/backups/home-")));
    const QDate start = clock.day;
    int taken = 0;
    int expectedTaken = 0;
    const auto step = [&](const std::function<void()>& moment, const char* what) -> QSet<QString> {
        const QSet<QString> before = backupsIn(folder);
        moment();
        keeper.waitForBackup(); // the opening's backup runs in the background
        const QSet<QString> after = backupsIn(folder);
        QSet<QString> added = after;
        added.subtract(before);
        EXPECT_LE(added.size(), 1) << what;
        taken += int(added.size());
        const QSet<QString> all = before | added;
        EXPECT_EQ(after, transfers::keptByRotation(QStringList(all.begin(), all.end()), clock.day))
            << what << " on " << clock.day.toString(Qt::ISODate).toStdString();
        return added;
    };
    for (int day = 0; day < 400; ++day) {
        clock.day = start.addDays(day);
        // An open, an import every tenth day, a leave when changed since.
        expectedTaken += 1 + (day % 10 == 0) + (day % 3 != 0 && day % 10 != 0);
        const QSet<QString> opened = step([&] { keeper.budgetOpened(); }, "open");
        ASSERT_EQ(opened.size(), 1);
        // Opened again the same day: no second daily backup.
        ASSERT_TRUE(step([&] { keeper.budgetOpened(); }, "open again").isEmpty());
        if (day % 3 != 0)
            addExpenses(session.db, 1, day);
        if (day % 10 == 0) {
            ASSERT_EQ(step([&] { session.backUpBefore(QStringLiteral("import")); }, "before import").size(), 1);
        }
        const QSet<QString> left = step([&] { keeper.leavingBudget(); }, "leave");
        ASSERT_EQ(left.size(), day % 3 != 0 && day % 10 != 0 ? 1 : 0) << day;
        ASSERT_FALSE(HasFailure()) << "day " << day;
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(taken, expectedTaken);
    const QSet<QString> kept = backupsIn(folder);
    EXPECT_LE(kept.size(), 10 + 14 + 8 + 12);
    for (const QString& name : kept)
        EXPECT_NO_THROW(transfers::checkBackup(QDir(folder).filePath(name))) << name.toStdString();
    // Nothing but the backups and their record is left in the folder.
    QSet<QString> expectedFiles = kept;
    expectedFiles.insert(QStringLiteral(".budgora-backups.ini"));
    EXPECT_EQ(filesOf(folder), expectedFiles);
    EXPECT_EQ(keeper.healthWarning(), QString());
}

TEST_F(BackupKeeperTest, AWeekWithoutBackupWhileTheBudgetChangedIsSaidInTheStatusLine)
{
    transfers::BackupKeeper keeper(workspace, session);
    keeper.budgetOpened();
    keeper.waitForBackup();
    EXPECT_EQ(keeper.healthWarning(), QString());
    clock.day = clock.day.addDays(9);
    EXPECT_EQ(keeper.healthWarning(), QString()) << "unchanged since: nothing to say";
    addExpenses(session.db, 1);
    EXPECT_EQ(keeper.healthWarning(), QStringLiteral("No backup for 9 days"));
    keeper.backUp(QStringLiteral("manual"));
    EXPECT_EQ(keeper.healthWarning(), QString());
}

// ---------------------------------------------------------------- the main window

class BackupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        budgetPath = env.makeBudget(env.file("home.bgd"));
        {
            budget::Database db = budget::openBudget(budgetPath);
            addExpenses(db, 3000);
        }
        main = env.makeMainWindow();
        main->show();
        ASSERT_TRUE(main->openBudgetFile(budgetPath));
        waitForBackup(); // the day's backup, taken in the background
        env.dialogs.shown.clear();
    }

    QLabel* healthLabel() const { return main->findChild<QLabel*>(QStringLiteral("BackupHealth")); }
    transfers::BackupKeeper* keeper() const { return main->findChild<transfers::BackupKeeper*>(); }
    // "Back up now" returns while its backup is at work: this waits for it.
    void waitForBackup() const { keeper()->waitForBackup(); }

    transfers::BackupsWindow* openBackupsWindow()
    {
        trigger(*main, "Backups");
        auto* window = qobject_cast<transfers::BackupsWindow*>(main->findWindow(transfers::BackupsWindowId));
        EXPECT_NE(window, nullptr);
        return window;
    }

    void useFolder(const QString& folder)
    {
        transfers::BackupsWindow* window = openBackupsWindow();
        auto* field = namedChild<QLineEdit>(window, "Folder");
        field->clear();
        QTest::keyClicks(field, folder);
        QTest::mouseClick(namedChild<QPushButton>(window, "UseFolder"), Qt::LeftButton);
        if (!folder.isEmpty()) {
            EXPECT_EQ(namedChild<QLineEdit>(window, "Folder")->text(), folder);
        }
    }

    // Chooses the backup of row `row` in the window and restores it.
    void restoreRow(transfers::BackupsWindow* window, int row)
    {
        auto* list = namedChild<QTableView>(window, "BackupList");
        list->selectRow(row);
        env.dialogs.answers = {platform::Answer::Yes};
        QTest::mouseClick(namedChild<QPushButton>(window, "Restore"), Qt::LeftButton);
    }

    AppEnvironment env;
    QString budgetPath;
    std::unique_ptr<app::MDIForm1> main;
};

TEST_F(BackupWindowTest, OpeningTakesTheDailyBackupAndTheWindowListsIt)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    ASSERT_EQ(backupsIn(folder).size(), 1);
    EXPECT_TRUE(backupsIn(folder).begin()->endsWith(QStringLiteral(" open.bgd")));
    EXPECT_TRUE(app_testing::menuEnabled(*main, "BackUpNow"));
    EXPECT_EQ(main->menuItem(QStringLiteral("Backups"))->text(), QStringLiteral("Backups…"));

    transfers::BackupsWindow* window = openBackupsWindow();
    ASSERT_NE(window, nullptr);
    auto* list = namedChild<QTableView>(window, "BackupList");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, transfers::BackupListModel::Reason).data().toString(), QStringLiteral("open"));
    EXPECT_EQ(list->model()->index(0, transfers::BackupListModel::Expenses).data().toString(), QStringLiteral("3000"));
    EXPECT_TRUE(namedChild<QLabel>(window, "Health")->text().contains(QStringLiteral("(today)")));

    // Opened again the same day: no second backup; "Back up now" adds one.
    ASSERT_TRUE(main->openBudgetFile(budgetPath));
    EXPECT_EQ(backupsIn(folder).size(), 1);
    trigger(*main, "BackUpNow");
    waitForBackup();
    EXPECT_EQ(backupsIn(folder).size(), 2);
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, transfers::BackupListModel::Reason).data().toString(), QStringLiteral("manual"));
}

TEST_F(BackupWindowTest, LeavingAChangedBudgetBacksItUp)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    ASSERT_TRUE(main->openBudgetFile(budgetPath)); // unchanged: nothing
    EXPECT_EQ(backupsIn(folder).size(), 1);
    addExpenses(env.session.db, 1);
    main->exitSequence();
    const QSet<QString> names = backupsIn(folder);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const QString& n) { return n.endsWith(" close.bgd"); }),
              1);
}

TEST_F(BackupWindowTest, EachBackupCanAlsoGoToTheRemovableDisk)
{
    struct Disk final : platform::RemovableDisk {
        Disk() { platform::install(static_cast<platform::RemovableDisk*>(this)); }
        ~Disk() override { platform::install(static_cast<platform::RemovableDisk*>(nullptr)); }
        QString destination() const override { return at; }
        QString at;
    } disk;
    disk.at = env.file(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(disk.at));
    transfers::BackupsWindow* window = openBackupsWindow();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(namedChild<QCheckBox>(window, "RemovableCopy"), Qt::LeftButton,
                      {}, QPoint(4, namedChild<QCheckBox>(window, "RemovableCopy")->height() / 2));
    ASSERT_TRUE(namedChild<QCheckBox>(window, "RemovableCopy")->isChecked());
    QTest::mouseClick(namedChild<QPushButton>(window, "BackUpNow"), Qt::LeftButton);
    waitForBackup();
    const QString second =
        QDir(disk.at).filePath(QFileInfo(transfers::defaultBackupFolder(budgetPath)).fileName());
    const QSet<QString> copies = backupsIn(second);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.begin()->endsWith(QStringLiteral(" manual.bgd")));
    EXPECT_NO_THROW(transfers::checkBackup(QDir(second).filePath(*copies.begin())));
}

// The copy and its checks run on a thread of their own. "Back up now"
// returns at once: the window is the person's meanwhile, and the list, the
// health and a message follow when the backup is done. A backup that a
// command waits for keeps the window's events going while it waits.
TEST_F(BackupWindowTest, BackingUpLeavesTheWindowFreeAndTellsWhenDone)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    transfers::BackupsWindow* window = openBackupsWindow();
    ASSERT_NE(window, nullptr);
    auto* list = namedChild<QTableView>(window, "BackupList");
    ASSERT_EQ(list->model()->rowCount(), 1);

    trigger(*main, "BackUpNow");
    ASSERT_TRUE(keeper()->isBackingUp());
    auto* field = namedChild<QLineEdit>(window, "Folder");
    field->clear();
    QTest::keyClicks(field, QStringLiteral("typed meanwhile"));
    EXPECT_EQ(field->text(), QStringLiteral("typed meanwhile"));
    EXPECT_EQ(list->model()->rowCount(), 1) << "the list learns of the backup once it is made";
    QSignalSpy finished(keeper(), &transfers::BackupKeeper::backupFinished);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(keeper()->isBackingUp());
    EXPECT_EQ(backupsIn(folder).size(), 2);
    EXPECT_EQ(list->model()->rowCount(), 2);
    ASSERT_FALSE(env.dialogs.shown.empty());
    EXPECT_TRUE(env.dialogs.shown.back().text.contains(QStringLiteral("is made and verified")));

    // A backup before a command, on a larger budget: the window's events run while it is made.
    addExpenses(env.session.db, 40000);
    bool ranWhileBackingUp = false;
    QTimer::singleShot(0, main.get(), [&] { ranWhileBackingUp = keeper()->isBackingUp(); });
    env.session.backUpBefore(QStringLiteral("import"));
    EXPECT_TRUE(ranWhileBackingUp);
    EXPECT_FALSE(keeper()->isBackingUp());
    EXPECT_EQ(backupsIn(folder).size(), 3);
}

// The program ends while "Back up now" is at work: the backup is finished
// whole, nothing half-written is left, and nothing more is told.
TEST_F(BackupWindowTest, QuittingDuringABackupLeavesOnlyWholeBackups)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    addExpenses(env.session.db, 20000);
    trigger(*main, "BackUpNow");
    ASSERT_TRUE(keeper()->isBackingUp());
    main->exitSequence();
    EXPECT_FALSE(keeper()->isBackingUp());
    const QSet<QString> kept = backupsIn(folder);
    QSet<QString> expectedFiles = kept;
    expectedFiles.insert(QStringLiteral(".budgora-backups.ini"));
    EXPECT_EQ(filesOf(folder), expectedFiles) << "nothing but whole backups and their record";
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const QString& n) { return n.endsWith(" manual.bgd"); }), 1);
    for (const QString& name : kept)
        EXPECT_NO_THROW(transfers::checkBackup(QDir(folder).filePath(name))) << name.toStdString();
    EXPECT_TRUE(env.dialogs.shown.empty());
}

// ---------------------------------------------------------------- the backup of the opening

// The day's backup taken when a budget is opened runs in the background:
// opening returns while it is at work, under the normal cursor, and the
// person works meanwhile. The status line and the Backups window learn of
// it when it is done; whatever needs a backup of its own, and leaving the
// budget, waits for it first.
class OpeningBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        budgetPath = env.makeBudget(env.file("home.bgd"));
        {
            budget::Database db = budget::openBudget(budgetPath);
            db.exec(QStringLiteral("INSERT INTO Mode VALUES ('Cash')"));
            db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois, "
                                   "MessMaxMois) VALUES ('Food', 900000000000, 1000000000000, 'Too much')"));
            // Large enough for its backup to outlast the opening by far.
            addExpenses(db, Expenses);
        }
        budget::recordVerifiedState(budgetPath); // as the program leaves it: it opens writable at once
        folder = transfers::defaultBackupFolder(budgetPath);
        main = env.makeMainWindow();
        main->show();
    }

    transfers::BackupKeeper* keeper() const { return main->findChild<transfers::BackupKeeper*>(); }

    // Opens the budget: its backup of the day is at work when this returns.
    void open()
    {
        ASSERT_TRUE(main->openBudgetFile(budgetPath));
        ASSERT_TRUE(keeper()->isBackingUp()) << "opening waited for its backup";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // The backups of the folder by reason, each checked as a restore would.
    QMap<QString, qint64> expensesByReason() const
    {
        QMap<QString, qint64> found;
        for (const transfers::BackupEntry& entry : transfers::listBackups(folder)) {
            EXPECT_NO_THROW(transfers::checkBackup(entry.path)) << entry.fileName.toStdString();
            found.insert(entry.reason, entry.summary.expenseCount);
        }
        return found;
    }

    static constexpr int Expenses = 80000;
    AppEnvironment env;
    QString budgetPath;
    QString folder;
    std::unique_ptr<app::MDIForm1> main;
};

TEST_F(OpeningBackupTest, WorkGoesOnWhileItIsTakenAndABackupBeforeACommandWaitsForIt)
{
    open();
    // Nothing is said of it yet; the window is the person's meanwhile.
    trigger(*main, "Backups");
    auto* window = qobject_cast<transfers::BackupsWindow*>(main->findWindow(transfers::BackupsWindowId));
    ASSERT_NE(window, nullptr);
    auto* list = namedChild<QTableView>(window, "BackupList");
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(namedChild<QLabel>(window, "Health")->text(), QStringLiteral("No verified backup yet."));
    auto* health = main->findChild<QLabel*>(QStringLiteral("BackupHealth"));
    ASSERT_NE(health, nullptr);
    EXPECT_TRUE(health->isHidden());
    QTest::qWait(20);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no busy cursor for the opening's backup";

    // A save made meanwhile goes into the budget.
    auto* form = main->findChild<QWidget*>(QStringLiteral("Form2"));
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->findChild<platform::AmountEdit*>(QStringLiteral("TxtMontant")), "7");
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BtnEnregistrer")), Qt::LeftButton);
    EXPECT_EQ(expenseCount(env.session.db), Expenses + 1);
    EXPECT_TRUE(env.dialogs.shown.empty());

    // A command that must be backed up first waits for the opening's
    // backup, then takes its own, which holds the save.
    env.session.backUpBefore(QStringLiteral("import"));
    EXPECT_FALSE(keeper()->isBackingUp());
    const QMap<QString, qint64> backups = expensesByReason();
    ASSERT_EQ(backups.keys(), (QStringList{QStringLiteral("before import"), QStringLiteral("open")}));
    EXPECT_GE(backups.value(QStringLiteral("open")), Expenses);
    EXPECT_EQ(backups.value(QStringLiteral("before import")), Expenses + 1);
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_TRUE(namedChild<QLabel>(window, "Health")->text().contains(QStringLiteral("(today)")));
    EXPECT_TRUE(health->isHidden());
    EXPECT_TRUE(env.dialogs.shown.empty());
}

// Leaving the budget (opening it again, quitting) while the opening's
// backup is at work waits for it: it is made whole, once a day, and nothing
// half-written is left.
TEST_F(OpeningBackupTest, LeavingTheBudgetWaitsForIt)
{
    open();
    QSignalSpy finished(keeper(), &transfers::BackupKeeper::backupFinished);
    ASSERT_TRUE(main->openBudgetFile(budgetPath));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(keeper()->isBackingUp()) << "opened again the same day: no second backup";
    EXPECT_EQ(expensesByReason(), (QMap<QString, qint64>{{QStringLiteral("open"), Expenses}}));

    // Quitting: changed meanwhile, the budget is backed up on leaving as well.
    QDir(folder).removeRecursively();
    open();
    addExpenses(env.session.db, 1);
    main->exitSequence();
    EXPECT_FALSE(keeper()->isBackingUp());
    const QMap<QString, qint64> backups = expensesByReason();
    EXPECT_EQ(backups.keys(), (QStringList{QStringLiteral("close"), QStringLiteral("open")}));
    EXPECT_EQ(backups.value(QStringLiteral("close")), Expenses + 1);
    QSet<QString> expectedFiles = backupsIn(folder);
    expectedFiles.insert(QStringLiteral(".budgora-backups.ini"));
    EXPECT_EQ(filesOf(folder), expectedFiles) << "nothing but whole backups and their record";
    EXPECT_TRUE(env.dialogs.shown.empty());
}

// An erase from the search results is backed up first: when the erase
// writes, its backup is there, verified, and holds the expense it erases.
TEST_F(BackupWindowTest, TheBackupBeforeAnEraseIsMadeBeforeTheEraseWrites)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    trigger(*main, "AfficherCon");
    auto* form = main->findChild<QWidget*>(QStringLiteral("Form1"));
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(namedChild<QPushButton>(form, "Command1"), Qt::LeftButton);
    auto* results = main->findChild<QWidget*>(QStringLiteral("Form3"));
    ASSERT_NE(results, nullptr);
    auto* grid = namedChild<QTableView>(results, "DBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 3000);
    grid->setCurrentIndex(grid->model()->index(0, 0));

    int writes = 0;
    std::optional<qint64> backedUpExpenses;
    QObject::connect(&env.session.db.notices(), &budget::ChangeNotifier::changed, main.get(), [&] {
        if (writes++ > 0)
            return;
        for (const transfers::BackupEntry& entry : transfers::listBackups(folder))
            if (entry.reason == QLatin1String("before erase")) {
                EXPECT_NO_THROW(transfers::checkBackup(entry.path));
                backedUpExpenses = entry.summary.expenseCount;
            }
    });
    env.dialogs.answers = {platform::Answer::Yes};
    trigger(*main, "EffacerDep");
    EXPECT_GE(writes, 1);
    ASSERT_TRUE(backedUpExpenses.has_value()) << "no backup before the erase when it wrote";
    EXPECT_EQ(*backedUpExpenses, 3000);
    EXPECT_EQ(expenseCount(env.session.db), 2999);
}

// Esc closes the Backups window, from its list as from its folder field.
TEST_F(BackupWindowTest, EscClosesTheWindow)
{
    for (const char* focused : {"BackupList", "Folder"}) {
        SCOPED_TRACE(focused);
        transfers::BackupsWindow* window = openBackupsWindow();
        ASSERT_NE(window, nullptr);
        QWidget* control = namedChild<QWidget>(window, focused);
        QTest::keyClick(control, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(main->findWindow(transfers::BackupsWindowId), nullptr);
    }
}

// The backup warning on the status line is read as "Backups", its words as
// its value; the File menu's two entries say what they do.
TEST_F(BackupWindowTest, TheWarningIsReadAsAValueAndTheEntriesSayWhatTheyDo)
{
    keeper()->setFolder(env.file(QStringLiteral("no such folder")));
    keeper()->backUp(QStringLiteral("manual"), false);
    ASSERT_EQ(healthLabel()->text(), QStringLiteral("Last backup failed: folder missing"));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(healthLabel());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Backups"));
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("Last backup failed: folder missing"));

    for (const char* entry : {"BackUpNow", "Backups"}) {
        SCOPED_TRACE(entry);
        const QAction* action = main->menuItem(QString::fromLatin1(entry));
        EXPECT_FALSE(action->statusTip().isEmpty());
        EXPECT_EQ(action->toolTip(), action->statusTip());
    }
}

struct FailingFolder {
    const char* name;
    const char* reason;
    // Makes the folder fail; returns false (with why in `skip`) when it cannot here.
    std::function<bool(const QString& folder, QString& skip)> prepare;
    std::function<void()> undo = [] {};
};

TEST_F(BackupWindowTest, AFailingFolderLeavesTheBudgetAndIsToldOnceAndInTheStatusLine)
{
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<FailingFolder> cases = {
        {"missing", "folder missing", [](const QString& folder, QString&) { return QDir(folder).removeRecursively(); }},
        {"read-only", "folder read-only",
         [](const QString& folder, QString& skip) {
             if (::geteuid() != 0)
                 return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             // Root writes anywhere: a read-only file system stands in.
             if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0)
                 return true;
             skip = QStringLiteral("root cannot mount a read-only file system here");
             return false;
         },
         [] {}},
        {"full", "disk full",
         [&previous](const QString&, QString&) {
             // Files of this process may not grow past 64 KiB: the copy
             // fails half-way, as on a disk that fills up.
             struct rlimit limited = previous;
             limited.rlim_cur = 64 * 1024;
             return ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
         },
         [&previous] { ::setrlimit(RLIMIT_FSIZE, &previous); }},
    };
    for (const FailingFolder& test : cases) {
        SCOPED_TRACE(test.name);
        const QString folder = env.file(QStringLiteral("chosen-%1").arg(QString::fromLatin1(test.name)));
        ASSERT_TRUE(QDir().mkpath(folder));
        useFolder(folder);
        QString skip;
        if (!test.prepare(folder, skip)) {
            ASSERT_FALSE(skip.isEmpty()) << "the folder could not be made to fail";
            std::cout << "[  SKIPPED ] " << test.name << ": " << skip.toStdString() << '\n';
            continue;
        }
        const QByteArray before = hashOf(budgetPath);
        env.dialogs.shown.clear();
        trigger(*main, "BackUpNow");
        trigger(*main, "BackUpNow"); // told once
        waitForBackup();
        test.undo();
        if (::geteuid() == 0 && QString::fromLatin1(test.name) == QLatin1String("read-only"))
            ::umount(QFile::encodeName(folder).constData());
        EXPECT_EQ(hashOf(budgetPath), before);
        ASSERT_EQ(env.dialogs.shown.size(), 1u);
        EXPECT_TRUE(env.dialogs.shown[0].text.contains(QString::fromLatin1(test.reason)))
            << env.dialogs.shown[0].text.toStdString();
        EXPECT_TRUE(env.dialogs.shown[0].text.contains(QStringLiteral("Your budget is unchanged")));
        EXPECT_EQ(healthLabel()->text(), QStringLiteral("Last backup failed: ") + QString::fromLatin1(test.reason));
        EXPECT_FALSE(healthLabel()->isHidden());
        // As wide as its words, the totals keeping the rest of the line.
        healthLabel()->parentWidget()->layout()->activate();
        EXPECT_LE(healthLabel()->width(), healthLabel()->sizeHint().width());
        EXPECT_TRUE(backupsIn(folder).isEmpty());
        EXPECT_EQ(filesOf(folder) - QSet<QString>{QStringLiteral(".budgora-backup")}, QSet<QString>{});
        EXPECT_EQ(expenseCount(env.session.db), 3000);
        // A good folder again: the warning goes.
        useFolder(QString());
        env.dialogs.shown.clear();
        trigger(*main, "BackUpNow");
        waitForBackup();
        EXPECT_TRUE(healthLabel()->isHidden());
        EXPECT_EQ(healthLabel()->text(), QString());
    }
    std::signal(SIGXFSZ, previousHandler);
}

TEST_F(BackupWindowTest, RestoreBringsBackTheChosenBackupAndCanBeUndone)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    addExpenses(env.session.db, 25, 99);
    const qint64 changed = expenseCount(env.session.db);
    ASSERT_EQ(changed, 3025);

    transfers::BackupsWindow* window = openBackupsWindow();
    ASSERT_NE(window, nullptr);
    auto* list = namedChild<QTableView>(window, "BackupList");
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QString chosen = qobject_cast<transfers::BackupListModel*>(list->model())->backups().at(0).path;
    ASSERT_TRUE(QFileInfo::exists(chosen)) << chosen.toStdString();
    const QByteArray chosenBytes = hashOf(chosen);
    int wholeBudgetNotices = 0;
    QObject::connect(&env.session.db.notices(), &budget::ChangeNotifier::changed, main.get(),
                     [&](budget::Changes changes) { wholeBudgetNotices += bool(changes & budget::Change::WholeBudget); });
    restoreRow(window, 0);

    // The budget is the chosen backup, as the views see it.
    EXPECT_EQ(expenseCount(env.session.db), 3000);
    EXPECT_EQ(budget::figuresOf(env.session.db), budget::figuresOf(budget::openBudgetForReading(chosen)));
    EXPECT_EQ(hashOf(chosen), chosenBytes) << "a restore never changes the backup";
    EXPECT_FALSE(env.session.db.isReadOnly());
    EXPECT_EQ(wholeBudgetNotices, 1) << "the views are told of the whole budget replaced";

    // The budget as it was is the newest backup, "before restore": restoring it undoes the restore.
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, transfers::BackupListModel::Reason).data().toString(),
              QStringLiteral("before restore"));
    EXPECT_EQ(list->model()->index(0, transfers::BackupListModel::Expenses).data().toString(), QStringLiteral("3025"));
    // The widest reason and figures fit: no column is cut off.
    list->resize(list->minimumSize());
    QCoreApplication::processEvents();
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    restoreRow(window, 0);
    EXPECT_EQ(expenseCount(env.session.db), 3025);
    EXPECT_EQ(list->model()->rowCount(), 3);
}

TEST_F(BackupWindowTest, ABackupWithOneFlippedByteIsRefused)
{
    const QString folder = transfers::defaultBackupFolder(budgetPath);
    const QStringList names = QStringList(backupsIn(folder).begin(), backupsIn(folder).end());
    ASSERT_EQ(names.size(), 1);
    const QString backup = QDir(folder).filePath(names.front());
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 2);
        char byte = 0;
        file.getChar(&byte);
        file.seek(file.size() / 2);
        file.putChar(char(byte ^ 0x01));
    }
    addExpenses(env.session.db, 5);
    const QByteArray before = hashOf(budgetPath);
    transfers::BackupsWindow* window = openBackupsWindow();
    ASSERT_NE(window, nullptr);
    env.dialogs.shown.clear();
    restoreRow(window, 0);
    ASSERT_FALSE(env.dialogs.shown.empty());
    EXPECT_TRUE(env.dialogs.shown.back().text.contains(QStringLiteral("cannot be restored")));
    EXPECT_TRUE(env.dialogs.shown.back().text.contains(QStringLiteral("has changed since it was made")));
    EXPECT_EQ(hashOf(budgetPath), before);
    EXPECT_EQ(expenseCount(env.session.db), 3005);
    EXPECT_EQ(backupsIn(folder).size(), 1) << "no backup before a restore that did not happen";
}

} // namespace

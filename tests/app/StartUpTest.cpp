/*
 * Tests the program's start sequence. A test builds an AppEnvironment with a scratch options file
 * and recorded dialogs, makes the main window, then runs Intro's Load and start until the splash
 * hides. It then checks the menus, toolbar, title, session and dialogs. The cases are a first
 * start, a remembered file that is gone, a remembered good budget, a budget named on the command
 * line, and a damaged budget. The helpers hold the checks for the "no budget open" state and run
 * the start sequence.
 */
#include "AppFixtures.h"

#include "app/Intro.h"
#include "support/DamagedBudget.h"
#include "transfers/BudgetWatch.h"
#include "app/Options.h"
#include "app/StartUp.h"
#include "app/ToolbarGeometry.h"
#include "expenses/Form2.h"
#include "expenses/Install.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;
using app_testing::menuEnabled;
using app_testing::menuVisible;

namespace {

// Which toolbar buttons are offered, by index.
std::vector<int> offeredButtons(const app::MDIForm1& main)
{
    std::vector<int> offered;
    for (int i = 0; i < app::ToolbarGeometry::ButtonCount; ++i) {
        // findChild looks up the frame and picture for button i by their numbered object names.
        const auto* frame = main.findChild<QFrame*>(QStringLiteral("CoolBar_%1").arg(i));
        const auto* picture = main.findChild<QLabel*>(QStringLiteral("CoolBarImageColor_%1").arg(i));
        // A button's frame and its colour picture must be shown or hidden together. The index is
        // streamed so a mismatch names the button.
        EXPECT_EQ(frame->isVisibleTo(&main), picture->isVisibleTo(&main)) << i;
        // isVisibleTo asks about visibility within main only, so the result does not depend on
        // whether the main window is on screen yet.
        if (frame->isVisibleTo(&main))
            offered.push_back(i);
    }
    return offered;
}

// With no budget open, the title is plain and only the file and help menus are visible. The
// subsystem entries are disabled, the toolbar offers buttons 0, 1 and 7, and no entry window
// exists.
void expectNoBudgetOffered(const app::MDIForm1& main)
{
    EXPECT_EQ(main.windowTitle(), "Budgora");
    EXPECT_TRUE(menuVisible(main, "Fichiers"));
    EXPECT_TRUE(menuVisible(main, "Aide"));
    for (const char* hidden : {"depense", "consultation", "Tableau", "Suivre"})
        EXPECT_FALSE(menuVisible(main, hidden)) << hidden;
    for (const char* disabled : {"Exporter", "Securite", "Planif", "AutoPlanif"})
        EXPECT_FALSE(menuEnabled(main, disabled)) << disabled;
    EXPECT_EQ(offeredButtons(main), std::vector<int>({0, 1, 7}));
    EXPECT_EQ(main.findWindow(expenses::EntryWindow), nullptr);
}

// Runs the start sequence as the program does, until the splash has gone.
void startProgram(app::Intro& intro, const QString& budgetFile = {})
{
    // An empty budgetFile stands for a start with nothing on the command line.
    intro.Load(budgetFile);
    intro.start();
    // This is an EXPECT rather than an ASSERT, so a splash that never hides still lets the
    // caller's checks report what state was reached.
    EXPECT_TRUE(app_testing::waitFor([&] { return !intro.isVisible(); }));
}

} // namespace

TEST(StartUp, FirstStartOffersTheWizardAndOnlyFileAndHelp)
{
    AppEnvironment env;
    QString statusAtWizard;
    // The handler runs when the wizard opens. It reads the wizard's step label at that moment and
    // returns 0 as the dialog's result.
    env.dialogs.modalHandlers.push_back([&](QDialog& wizard) {
        statusAtWizard = wizard.findChild<QLabel*>(QStringLiteral("Label9"))->text();
        return 0;
    });
    auto main = env.makeMainWindow();
    app::Intro intro(*main);

    startProgram(intro);

    EXPECT_EQ(env.dialogs.modalWindows, QStringList({QStringLiteral("frmWizard")}));
    // The wizard opens on its first of eight steps.
    EXPECT_EQ(statusAtWizard, "1 / 8");
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty());
    EXPECT_TRUE(main->isVisible());
    expectNoBudgetOffered(*main);
    // With no stored date type, the session uses the default format.
    EXPECT_EQ(env.session.dateFormat, "YYYY-MM-DD");
    // A first start writes no options file, even after the wizard has been shown.
    EXPECT_FALSE(QFileInfo::exists(env.optionsPath()));
}

TEST(StartUp, ALastFileThatFailsToOpenIsSilent)
{
    AppEnvironment env;
    // The remembered file does not exist, and DateType is present but empty.
    env.writeFile(env.optionsPath(), "[Files]\r\nLastFile=" + env.file("gone.bgd").toUtf8() + "\r\n[Date]\r\nDateType=\r\n");
    const QByteArray optionsBefore = env.readFile(env.optionsPath());
    auto main = env.makeMainWindow();
    app::Intro intro(*main);

    startProgram(intro);

    EXPECT_TRUE(env.dialogs.shown.empty()); // no message, no wizard
    expectNoBudgetOffered(*main);
    // The path is still taken into the session, although nothing was opened.
    EXPECT_EQ(env.session.budgetPath, env.file("gone.bgd"));
    EXPECT_FALSE(env.session.hasBudget());
    EXPECT_EQ(env.session.dateFormat, "YYYY-MM-DD");
    // Byte-for-byte comparison shows that a failed reopen neither rewrites nor clears LastFile.
    EXPECT_EQ(env.readFile(env.optionsPath()), optionsBefore);
}

TEST(StartUp, ReopensTheRememberedBudgetAndShowsItsTotals)
{
    AppEnvironment env;
    // A path longer than 79 characters is read whole.
    const QString path =
        env.makeBudget(env.file(QStringLiteral("a folder with a rather long name for budgets/") + QString(40, 'x') +
                                QStringLiteral("/family budget.bgd")));
    ASSERT_GT(path.size(), 79);
    {
        budget::Database db = budget::openBudget(path);
        const auto expense = [&](const char* date, qint64 cents) {
            db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                                      "VALUES ('Food', ?1, ?2, 'Cash')"))
                .bindAll(QString::fromLatin1(date), budget::Money::fromCents(cents))
                .run();
        };
        const auto income = [&](const char* date, qint64 cents) {
            db.prepare(QStringLiteral("INSERT INTO Revenus (Source, DateRevenus, Montant) VALUES ('Work', ?1, ?2)"))
                .bindAll(QString::fromLatin1(date), budget::Money::fromCents(cents))
                .run();
        };
        expense("2025-12-31", 99900);  // last year
        expense("2026-01-10", 100000); // this year
        expense("2026-03-02", 6000);   // this month
        expense("2026-04-02", 2000);   // next month: counts in the year only
        expense("2027-01-05", 4000);   // a later year: counts in neither sum
        income("2025-03-10", 50000);   // March of last year
        income("2026-02-01", 200000);
    }
    // Stores a lower-case date type and Store=False alongside the long LastFile path.
    env.writeFile(env.optionsPath(), "[Files]\r\nLastFile=" + path.toUtf8() +
                                         "\r\n\r\n[Date]\r\nDateType=d-m-yyyy\r\n\r\n[Fields]\r\nStore=False\r\n");
    auto main = env.makeMainWindow();
    // The entries of subsystems to come are offered once they have a command.
    for (const char* entry : {"Exporter", "Securite", "Planif", "AutoPlanif"})
        main->addCommand(QString::fromLatin1(entry), [](platform::Workspace&) {});
    app::Intro intro(*main);

    startProgram(intro);

    EXPECT_TRUE(env.dialogs.shown.empty());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Budgora [ ") + path + QStringLiteral(" ]"));
    EXPECT_EQ(env.session.budgetPath, path);
    // The stored d-m-yyyy comes back upper-cased.
    EXPECT_EQ(env.session.dateFormat, "D-M-YYYY");
    EXPECT_EQ(env.session.decimalSeparator, QChar('.'));
    for (const char* shown : {"depense", "consultation", "Suivre"})
        EXPECT_TRUE(menuVisible(*main, shown)) << shown;
    EXPECT_FALSE(menuVisible(*main, "Tableau"));
    for (const char* enabled : {"Exporter", "Securite", "Planif", "AutoPlanif"})
        EXPECT_TRUE(menuEnabled(*main, enabled)) << enabled;
    // With Store=False stored, the "Commerce" item is unchecked and "Ville" is checked.
    EXPECT_FALSE(main->menuItem("Commerce")->isChecked());
    EXPECT_TRUE(main->menuItem("Ville")->isChecked());
    // Once a budget is open, buttons 0 to 8 are all offered.
    EXPECT_EQ(offeredButtons(*main), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(qobject_cast<expenses::Form2*>(main->findWindow(expenses::EntryWindow)), nullptr);

    // Status2 is shown first, so the check below shows that refreshStatusTotals hides it again and
    // leaves Status1 visible.
    auto* status2 = main->findChild<QWidget*>(QStringLiteral("Status2"));
    status2->show();
    main->refreshStatusTotals();
    const auto* label1 = main->findChild<QWidget*>(QStringLiteral("Status1"))->findChild<QLabel*>(QStringLiteral("Label1"));
    // The expense comments take March 2026 as the current month. Yearly expenses are 100000 + 6000
    // + 2000 cents = 1080.00; 2025 and 2027 are left out. Yearly income is 200000 = 2000.00. March
    // expenses are 6000 = 60.00. March income is 0.00 because the March income is in 2025.
    EXPECT_EQ(label1->text(), QStringLiteral("Yearly expenses / income : 1080.00$ / 2000.00$         "
                                             "Expenses / income of MARCH : 60.00$ / 0.00$"));
    EXPECT_FALSE(status2->isVisibleTo(main.get()));
    EXPECT_TRUE(main->findChild<QWidget*>(QStringLiteral("Status1"))->isVisibleTo(main.get()));
}

TEST(StartUp, ABudgetNamedOnTheCommandLineOpensAsTheOpenCommandDoes)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("given.bgd"));
    {
        auto main = env.makeMainWindow();
        app::Intro intro(*main);
        startProgram(intro, path);
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Budgora [ ") + path + QStringLiteral(" ]"));
        // Opening from the command line writes the path into LastFile. The " " default would show
        // up if the key were absent.
        EXPECT_EQ(app::ReadIniValue("Files", "LastFile", " ", env.optionsPath()), path);
        EXPECT_TRUE(menuVisible(*main, "Suivre"));
        EXPECT_TRUE(env.dialogs.shown.empty()); // no wizard either
    }
    // The session is cleared so the second start begins with no budget open.
    testing_support::resetSession(env.session);
    {
        auto main = env.makeMainWindow();
        app::Intro intro(*main);
        // Unlike a remembered file that is gone, a missing file named on the command line gets the
        // not-a-budget message.
        startProgram(intro, env.file("missing.bgd"));
        EXPECT_EQ(env.dialogs.messageTexts(), QStringList({QString::fromLatin1(budget::NotABudgetMessage)}));
        // Told over the main window, once it is on the screen and the splash has gone.
        EXPECT_TRUE(env.dialogs.shown.front().overShownWindow);
        EXPECT_EQ(main->windowTitle(), "Budgora");
        EXPECT_FALSE(env.session.hasBudget());
    }
}

// A remembered budget damaged where the entry window reads it (in the middle
// of its categories, past what opening reads): the person gets the damage
// notice alone, once, over the main window once it is shown.
TEST(StartUp, ADamagedBudgetIsToldOnceOverTheShownWindow)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file(QStringLiteral("damaged.bgd")));
    {
        budget::Database db = budget::openBudget(path);
        db.exec(QStringLiteral("BEGIN"));
        // All 400 category rows go into one transaction. The 50-character Commerce values make the
        // rows large enough to spread the table over many leaf pages.
        for (int i = 0; i < 400; ++i)
            db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", Commerce1, Commerce2, "
                                      "Commerce3) VALUES (?1, ?2, ?2, ?2)"))
                // The first name in order is stored in the middle of the table.
                .bindAll(QStringLiteral("Category %1").arg((i + 200) % 400, 4, 10, QLatin1Char('0')),
                         QString(50, QLatin1Char('s')))
                .run();
        // There are 3000 expenses over 70 dates from 2026-01-01 (i % 70 days on). This makes the
        // DateAchat index span several leaf pages.
        for (int i = 0; i < 3000; ++i)
            db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                                      "VALUES ('Category 0000', ?1, 10000, 'Cash')"))
                .bindAll(QDate(2026, 1, 1).addDays(i % 70).toString(Qt::ISODate))
                .run();
        db.exec(QStringLiteral("COMMIT"));
    }
    // The middle of the categories and of the expenses by date: the first
    // reads of the main window and of the entry window fail, not opening's.
    for (const char* tree : {"Type de dépenses", "Dépenses DateAchat"}) {
        const std::vector<int> leaves = testing_support::leafPagesOf(path, QString::fromUtf8(tree));
        ASSERT_GE(leaves.size(), 3u) << tree;
        // Only the leaves strictly between the first and last are damaged. With 5 leaves, leaves
        // 1, 2 and 3 are damaged.
        for (std::size_t leaf = 1; leaf + 1 < leaves.size(); ++leaf)
            testing_support::damagePage(path, leaves[leaf]);
    }
    env.writeFile(env.optionsPath(), "[Files]\r\nLastFile=" + path.toUtf8() + "\r\n");
    auto main = env.makeMainWindow();
    app::Intro intro(*main);

    startProgram(intro);
    // Waits for the first dialog, then 300 ms more, so a repeated or second notice would be
    // recorded before the count is checked.
    app_testing::waitFor([&] { return !env.dialogs.shown.empty(); });
    QTest::qWait(300); // anything else that would come
    ASSERT_EQ(env.dialogs.shown.size(), 1u) << env.dialogs.messageTexts().join('|').toStdString();
    // The single message must be BudgetWatch's damage notice for this path, not a generic open
    // failure.
    EXPECT_EQ(env.dialogs.shown[0].text, transfers::BudgetWatch::damageNotice(path));
    EXPECT_TRUE(env.dialogs.shown[0].overShownWindow);
}

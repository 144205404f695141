/*
 * Each test builds the real main window in a fresh test environment and drives it through its menu
 * actions, its toolbar and its workspace interface. The environment's dialog recorder hands out
 * queued file answers and modal handlers in order and records each dialog it shows, so every
 * answer must be queued before the action that asks for it. The tests cover creating, opening and
 * refusing budgets, writing the options file, the wizard and about dialogs, help and the web site,
 * toolbar hover and press geometry, window registration and activation, the status line, and the
 * placement and compaction done on quitting.
 */
#include "AppFixtures.h"

#include "app/MainToolbar.h"
#include "app/Options.h"
#include "app/StartUp.h"
#include "app/ToolbarGeometry.h"
#include "app/WindowPlacement.h"
#include "budget/Dates.h"
#include "expenses/Form2.h"
#include "expenses/Install.h"
#include "income/Install.h"
#include "platform/Twips.h"
#include "search/Install.h"

#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/file.h>

using app::ToolbarGeometry;
using app_testing::AppEnvironment;
using app_testing::menuVisible;
using app_testing::trigger;

namespace {

// The titles of the save and open file dialogs, as the dialog recorder sees them, which tell the
// create and open commands apart.
const QString CreateTitle = QStringLiteral("Create a new database : give a new name.");
const QString OpenTitle = QStringLiteral("Open an existing database");

// The main window title expected while a budget is open: the program's name, then the budget path
// in square brackets.
QString captionOf(const QString& path) { return QStringLiteral("Budgora [ ") + path + QStringLiteral(" ]"); }

// Opens `path` through the File menu, answering the file dialog.
void openThroughMenu(AppEnvironment& env, app::MDIForm1& main, const QString& path)
{
    // The answer goes into the queue first, because the action shows its file dialog while it runs
    // and takes the next queued answer then.
    env.dialogs.fileAnswers.push_back(path);
    trigger(main, "OuvrirBase");
}

// A stand-in working window that counts its activations.
class ProbeWindow : public QWidget, public platform::WorkingWindow {
public:
    // The object name is the one the window would have in the program, set before the workspace
    // adopts it.
    explicit ProbeWindow(const QString& name) { setObjectName(name); }
    // Counts each call the workspace makes when this window becomes the active one; the tests
    // compare the counts after each step.
    void activated() override { ++activations; }
    void deactivated() override { ++deactivations; }
    int activations = 0;
    int deactivations = 0;
};

} // namespace

TEST(MainWindow, CreatesABudgetThenShowsTheWizardThenTheMenus)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    main->show();
    const QString path = env.file("new.bgd");
    env.dialogs.fileAnswers.push_back(path);
    bool menusDuringWizard = true;
    // Runs while the wizard is modal, so it sees the menus as they are during the wizard;
    // returning 0 closes the wizard with that result.
    env.dialogs.modalHandlers.push_back([&](QDialog&) {
        menusDuringWizard = menuVisible(*main, "depense") || menuVisible(*main, "Suivre");
        return 0;
    });

    trigger(*main, "NouvelleBase");

    // The first recorded dialog must be the save dialog; any other kind means the wrong command
    // ran.
    ASSERT_EQ(env.dialogs.shown.front().kind, "save");
    EXPECT_EQ(env.dialogs.shown.front().title, CreateTitle);
    EXPECT_EQ(env.dialogs.modalWindows, QStringList({QStringLiteral("frmWizard")}));
    EXPECT_FALSE(menusDuringWizard);
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty());
    EXPECT_EQ(main->windowTitle(), captionOf(path));
    EXPECT_EQ(env.session.budgetPath, path);
    EXPECT_NO_THROW(budget::openBudget(path));
    // The created budget becomes the last file in the options file, read back with a blank
    // default.
    EXPECT_EQ(app::ReadIniValue("Files", "LastFile", " ", env.optionsPath()), path);
    for (const char* menu : {"depense", "consultation", "Suivre"})
        EXPECT_TRUE(menuVisible(*main, menu)) << menu;
    EXPECT_NE(main->findWindow(expenses::EntryWindow), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Cancelling the dialog changes nothing.
    env.dialogs.shown.clear();
    trigger(*main, "NouvelleBase");
    EXPECT_EQ(env.dialogs.shown.size(), 1u);
    EXPECT_EQ(env.session.budgetPath, path);
}

TEST(MainWindow, OpensABudgetAndRefusesAnythingElse)
{
    AppEnvironment env;
    const QString first = env.makeBudget(env.file("first.bgd"));
    const QString second = env.makeBudget(env.file("second.bgd"));
    env.writeFile(env.file("letter.bgd"), "Dear budget,");
    auto main = env.makeMainWindow();
    main->show();

    openThroughMenu(env, *main, first);
    ASSERT_EQ(main->windowTitle(), captionOf(first));
    // A guarded pointer, so the test can see the entry window being deleted when another budget is
    // opened.
    QPointer<QWidget> entryWindow = main->findWindow(expenses::EntryWindow);
    ASSERT_TRUE(entryWindow);
    EXPECT_EQ(env.dialogs.shown.front().title, OpenTitle);
    EXPECT_TRUE(env.dialogs.modalWindows.isEmpty()); // no wizard after opening

    openThroughMenu(env, *main, second);
    // The old entry window is deleted later, so pending deletions are run before the guarded
    // pointer is checked.
    app_testing::flushDeletes();
    EXPECT_EQ(main->windowTitle(), captionOf(second));
    EXPECT_FALSE(entryWindow); // the entry window is built afresh on the new budget
    EXPECT_NE(main->findWindow(expenses::EntryWindow), nullptr);
    const QByteArray options = env.readFile(env.optionsPath());
    // The options file stores the line with a CR LF ending; the exact bytes are kept to check that
    // failures leave the file untouched.
    EXPECT_TRUE(options.contains("LastFile=" + second.toUtf8() + "\r\n"));

    // Failures: the message, and the previous budget stays wholly current.
    for (const QString& refused : {env.file("letter.bgd"), env.file("nowhere.bgd")}) {
        env.dialogs.shown.clear();
        openThroughMenu(env, *main, refused);
        ASSERT_EQ(env.dialogs.shown.size(), 2u);
        const auto& message = env.dialogs.shown.back();
        EXPECT_EQ(message.text, QString::fromLatin1(budget::NotABudgetMessage));
        EXPECT_EQ(message.title, "Information");
        EXPECT_EQ(message.icon, platform::MessageIcon::Information);
        EXPECT_EQ(main->windowTitle(), captionOf(second));
        EXPECT_EQ(env.session.budgetPath, second);
        EXPECT_TRUE(env.session.hasBudget());
        // The options file is compared byte for byte, so a refused open must not rewrite it at
        // all.
        EXPECT_EQ(env.readFile(env.optionsPath()), options);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // A name with a control character: the message says why on a second
    // line, and the name never reaches the options file.
    const QByteArray optionsNow = env.readFile(env.optionsPath());
    env.dialogs.shown.clear();
    // The newline inside the name is what makes the path unusable here.
    openThroughMenu(env, *main, env.file("line\nbreak.bgd"));
    EXPECT_EQ(env.dialogs.messageTexts(),
              QStringList({QString::fromLatin1(budget::NotABudgetMessage) + '\n' + budget::UnusablePath().description()}));
    EXPECT_EQ(env.session.budgetPath, second);
    EXPECT_EQ(env.readFile(env.optionsPath()), optionsNow);

    // A field flag that is no truth value keeps its default: opening works.
    env.writeFile(env.optionsPath(), "[Fields]\r\nStore=yes\r\n");
    env.dialogs.shown.clear();
    env.session.columns.showStore = false;
    openThroughMenu(env, *main, first);
    EXPECT_EQ(env.session.budgetPath, first);
    EXPECT_TRUE(env.session.columns.showStore);
}

TEST(MainWindow, CreatingOverTheOpenBudgetIsRefused)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("mine.bgd"));
    auto main = env.makeMainWindow();
    main->show();
    openThroughMenu(env, *main, path);
    // A row added to the open budget: if the create command had rebuilt the file, the count below
    // would be 0 instead of 1.
    env.session.db.prepare(QStringLiteral("INSERT INTO Mode (Mode) VALUES ('Cash')")).run();
    env.dialogs.shown.clear();

    // The path of the open budget itself is given as the name of the new one.
    env.dialogs.fileAnswers.push_back(path);
    trigger(*main, "NouvelleBase");

    ASSERT_EQ(env.dialogs.shown.size(), 2u);
    EXPECT_EQ(env.dialogs.shown.back().title, "Information");
    EXPECT_TRUE(env.dialogs.shown.back().text.contains(path));
    EXPECT_TRUE(env.dialogs.modalWindows.isEmpty());
    EXPECT_EQ(env.session.budgetPath, path);
    budget::Statement modes = env.session.db.prepare(QStringLiteral("SELECT count(*) FROM Mode"));
    modes.next();
    EXPECT_EQ(modes.integer(0), 1);
}

TEST(MainWindow, OptionsThatCannotBeSavedAreReportedAndTheBudgetStaysOpen)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("budget.bgd"));
    // A directory named like the options file makes every write of the options file fail while
    // opening still works.
    ASSERT_TRUE(QDir(env.appDir.path()).mkdir(QStringLiteral("Options.ini")));
    auto main = env.makeMainWindow();
    main->show();

    openThroughMenu(env, *main, path);

    EXPECT_EQ(env.session.budgetPath, path);
    EXPECT_EQ(main->windowTitle(), captionOf(path));
    EXPECT_TRUE(menuVisible(*main, "depense"));
    const QStringList messages = env.dialogs.messageTexts();
    ASSERT_EQ(messages.size(), 1);
    // Exactly one message, and it names the options file's path so the user can find it.
    EXPECT_TRUE(messages.front().contains("options file could not be saved")) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains(env.optionsPath()));

    // A later write of the options (a new date format) is told the same way.
    platform::Workspace& workspace = *main;
    // Called through the workspace interface, as other parts of the program do it; each failure
    // adds one more message.
    workspace.saveOptions();
    EXPECT_EQ(env.dialogs.messageTexts().size(), 2);
    EXPECT_EQ(env.dialogs.shown.back().title, "Information");
}

TEST(MainWindow, WizardPagesAndAboutWindow)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    main->show();
    // The page counter label reads like "2 / 8".
    const auto counter = [](QDialog& wizard) { return wizard.findChild<QLabel*>(QStringLiteral("Label9"))->text(); };
    const auto click = [](QDialog& wizard, const char* button) {
        QTest::mouseClick(wizard.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    };
    // Returns the only visible page frame as name and title; two visible frames fail the test, and
    // no visible frame gives an empty string.
    const auto shownFrame = [](QDialog& wizard) {
        QGroupBox* visible = nullptr;
        for (QGroupBox* frame : wizard.findChildren<QGroupBox*>())
            if (frame->isVisible()) {
                EXPECT_EQ(visible, nullptr) << "two pages shown";
                visible = frame;
            }
        return visible ? visible->objectName() + QStringLiteral(": ") + visible->title() : QString();
    };

    env.dialogs.modalHandlers.push_back([&](QDialog& wizard) {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(wizard.windowTitle(), "Wizard");
        EXPECT_TRUE(wizard.findChild<QPushButton*>(QStringLiteral("Command2"))->isDefault());
        EXPECT_EQ(shownFrame(wizard), "Frame1_0: Budgora introduction");
        EXPECT_EQ(wizard.findChild<QListWidget*>(QStringLiteral("List1"))->count(), 7);
        // Going back on the first page keeps it there.
        click(wizard, "Command3"); // already on the first page
        EXPECT_EQ(counter(wizard), "1 / 8");
        click(wizard, "Command2");
        EXPECT_EQ(counter(wizard), "2 / 8");
        EXPECT_EQ(shownFrame(wizard), "Frame1_1: Expenses data entry module");
        // From page 2, seven more clicks on next would pass the last page; the counter stays at 8
        // / 8, so next does nothing on the last page.
        for (int i = 0; i < 7; ++i)
            click(wizard, "Command2");
        EXPECT_EQ(counter(wizard), "8 / 8");
        EXPECT_EQ(shownFrame(wizard), "Frame1_7: General information");
        const QString general = wizard.findChild<QLabel*>(QStringLiteral("Label11_1"))->text();
        EXPECT_TRUE(general.contains("send your comments to support@budgora.example.org. You can also"));
        EXPECT_TRUE(general.endsWith("the company with https://budgora.example.org/."));
        click(wizard, "Command3");
        EXPECT_EQ(counter(wizard), "7 / 8");
        // Command1 closes the wizard; the handler returns its result as the modal result.
        click(wizard, "Command1");
        EXPECT_FALSE(wizard.isVisible());
        return wizard.result();
    });
    trigger(*main, "Wizard");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The wizard opened a second time starts again at page 1, whatever page it was closed on.
    env.dialogs.modalHandlers.push_back([&](QDialog& wizard) {
        EXPECT_EQ(counter(wizard), "1 / 8");
        EXPECT_EQ(shownFrame(wizard), "Frame1_0: Budgora introduction");
        return 0;
    });
    trigger(*main, "Wizard");

    env.dialogs.modalHandlers.push_back([&](QDialog& about) {
        EXPECT_EQ(about.windowTitle(), "About Budgora");
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), "Version 2.0");
        EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text().endsWith("with Budgora. "));
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblLicence"))->text(),
                  "This program is free software under the GNU General Public License, version 3 or later.");
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        EXPECT_EQ(ok->text(), "&Ok");
        EXPECT_TRUE(ok->isDefault());
        // Escape closes the about dialog the same way as its Ok button.
        QTest::keyClick(&about, Qt::Key_Escape);
        EXPECT_FALSE(about.isVisible());
        return about.result();
    });
    trigger(*main, "Propos");
    // The recorder keeps the object name of each modal window in the order they were shown.
    EXPECT_EQ(env.dialogs.modalWindows,
              QStringList({QStringLiteral("frmWizard"), QStringLiteral("frmWizard"), QStringLiteral("frmAbout")}));
}

TEST(MainWindow, HelpAndWebSite)
{
    AppEnvironment env;
    // The recording shell keeps the URLs it is asked to open instead of opening them, so the web
    // site command can be checked.
    app_testing::RecordingShell shell;
    auto main = env.makeMainWindow();
    main->show();

    trigger(*main, "visit");
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened.front(), QUrl(QStringLiteral("https://budgora.example.org/")));

    trigger(*main, "Auteur");
    // The help browser stays owned by the main window; closing it only hides it, so the same
    // widget is checked again after the toolbar click.
    QTextBrowser* help = main->helpBrowser().window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->source(), QUrl(QStringLiteral("qrc:/help/budgora.html")));
    EXPECT_TRUE(help->toPlainText().contains("Budgora keeps a personal budget"));
    help->close();

    // Toolbar button 7 shows the same topic, before any budget exists.
    auto* button = main->findChild<QLabel*>(QStringLiteral("CoolBarImageColor_7"));
    // A press and then a release on the same picture runs that button's command.
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(help->isVisible());

    // Quitting hides the help window and counts exactly one quit.
    trigger(*main, "Quitter");
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(env.quits, 1);
}

TEST(MainWindow, ToolbarHoverPressAndRelease)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    main->show();
    const auto frame = [&](int i) { return main->findChild<QFrame*>(QStringLiteral("CoolBar_%1").arg(i)); };
    const auto picture = [&](int i) { return main->findChild<QLabel*>(QStringLiteral("CoolBarImageColor_%1").arg(i)); };
    // A button's frame has a border only while it is highlighted.
    const auto bordered = [&](int i) { return frame(i)->frameShape() != QFrame::NoFrame; };

    EXPECT_EQ(frame(0)->toolTip(), "Create a new database");
    EXPECT_EQ(picture(8)->toolTip(), "Income data entry module");
    const ToolbarGeometry& geometry = main->toolbar().geometry();
    // Toolbar geometry is kept in twips, and button positions do not follow their index: button 8
    // sits at 2 × 960 and button 7 at 8 × 960.
    EXPECT_EQ(geometry.frame(8), (ToolbarGeometry::Rect{960 * 2, 90, 975, 750}));
    EXPECT_EQ(geometry.frame(7), (ToolbarGeometry::Rect{960 * 8, 90, 975, 750}));

    // Hover: the border follows the pointer and leaves with it.
    QTest::mouseMove(picture(0));
    EXPECT_EQ(main->toolbar().highlightedButton(), 0);
    EXPECT_TRUE(bordered(0));
    QTest::mouseMove(frame(1));
    EXPECT_EQ(main->toolbar().highlightedButton(), 1);
    EXPECT_FALSE(bordered(0));
    EXPECT_TRUE(bordered(1));
    // The point (5, 5) of Picture1 is toolbar background, not a button, so the highlight goes (-1)
    // and the border with it.
    QTest::mouseMove(main->findChild<QWidget*>(QStringLiteral("Picture1")), QPoint(5, 5));
    EXPECT_EQ(main->toolbar().highlightedButton(), -1);
    EXPECT_FALSE(bordered(1));
    // The highlight set directly on button 2 also goes when the pointer reaches the MDI area.
    main->toolbar().MoveMouse(2);
    QTest::mouseMove(main->mdiArea()->viewport());
    EXPECT_EQ(main->toolbar().highlightedButton(), -1);
    EXPECT_FALSE(bordered(2));

    // Press on button 1, slide onto button 0, release: button 1's command runs.
    const QRect restingFrame = frame(1)->geometry();
    QWindow* window = main->windowHandle();
    const auto centreOf = [&](QWidget* w) { return w->mapTo(main.get(), w->rect().center()); };
    // The press goes to the window handle at main-window coordinates, so the toolbar's own mouse
    // tracking decides which button was hit.
    QTest::mousePress(window, Qt::LeftButton, {}, centreOf(picture(1)));
    EXPECT_TRUE(geometry.isPressed(1));
    // The pressed frame is drawn at {970, 100, 935, 710}, and the picture keeps its inset from the
    // frame's left edge.
    EXPECT_EQ(geometry.frame(1), (ToolbarGeometry::Rect{970, 100, 935, 710}));
    EXPECT_EQ(geometry.picture(1).left, geometry.frame(1).left + ToolbarGeometry::PictureInsetX);
    // The widget itself is moved to the pressed twips, converted to pixels.
    EXPECT_EQ(frame(1)->geometry().topLeft(),
              QPoint(platform::twipsToPixels(970), platform::twipsToPixels(100)));
    main->toolbar().ButtonDown(1); // a second press without a release changes nothing
    EXPECT_EQ(geometry.frame(1), (ToolbarGeometry::Rect{970, 100, 935, 710}));
    QTest::mouseMove(window, centreOf(frame(0)));
    // The release lands over button 0, yet the open command of button 1 runs: the pressed button
    // decides, and it goes back to rest where it was.
    QTest::mouseRelease(window, Qt::LeftButton, {}, centreOf(frame(0)));
    ASSERT_EQ(env.dialogs.shown.size(), 1u);
    EXPECT_EQ(env.dialogs.shown.front().kind, "open");
    EXPECT_EQ(env.dialogs.shown.front().title, OpenTitle);
    EXPECT_TRUE(geometry.isAtRest(1));
    EXPECT_EQ(frame(1)->geometry(), restingFrame);

    // A release on a button at rest does nothing.
    main->toolbar().ButtonUp(0);
    EXPECT_EQ(env.dialogs.shown.size(), 1u);
    main->toolbar().ButtonDown(0);
    main->toolbar().ButtonUp(0);
    ASSERT_EQ(env.dialogs.shown.size(), 2u);
    EXPECT_EQ(env.dialogs.shown.back().title, CreateTitle);
}

TEST(MainWindow, TheSubsystemsAgreeOnTheNamesOfTheirWindows)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    // Every window that a rule closes or hides is registered by its subsystem...
    EXPECT_EQ(main->unknownWindowNames(), QStringList()) << main->unknownWindowNames().join(' ').toStdString();
    // ...and every request that crosses subsystems has a window to answer it.
    using platform::Offer;
    // Each offer that one subsystem asks of another must have a window that answers it.
    for (const Offer offer : {Offer::SearchLists, Offer::Results, Offer::ExpenseEditing, Offer::Calendar})
        EXPECT_FALSE(main->windowOffering(offer).isEmpty()) << int(offer);
}

TEST(MainWindow, WorkingWindowsAreOwnedAndFollowActivation)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    // The entry window opened with the budget is closed, so only the probe windows take part in
    // the activation counts below.
    app_testing::startOn(*main, env.makeBudget(env.file("b.bgd")));
    main->closeWindow(expenses::EntryWindow);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QPointer<ProbeWindow> search, results;
    // The factories put each new window into a guarded pointer, so the test sees when the
    // workspace deletes it.
    main->addWindow(search::SearchWindow, [&](platform::Workspace&) { return search = new ProbeWindow("Form1"); });
    main->addWindow(search::ResultsWindow, [&](platform::Workspace&) { return results = new ProbeWindow("Form3"); });

    // An empty factory for the income window: showing it creates nothing and leaves the lookup
    // empty.
    main->addWindow(income::IncomeWindow, {});
    main->showWindow(income::IncomeWindow); // no factory for that kind: nothing happens
    EXPECT_EQ(main->findWindow(income::IncomeWindow), nullptr);

    main->showWindow(search::SearchWindow);
    ASSERT_TRUE(search);
    EXPECT_EQ(main->findWindow(search::SearchWindow), search.data());
    EXPECT_EQ(search->activations, 1);
    // Showing the results window deactivates the search window once and activates the results
    // once.
    main->showWindow(search::ResultsWindow);
    EXPECT_EQ(search->deactivations, 1);
    EXPECT_EQ(results->activations, 1);

    // The entry window command hides the search window, closes the results and shows the entry window.
    trigger(*main, "AfficherDep");
    // The results window is closed with a deferred delete, so its pointer is only null after
    // pending deletions run.
    app_testing::flushDeletes();
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(main->findWindow(search::ResultsWindow), nullptr);
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->isVisible());
    auto* entry = qobject_cast<expenses::Form2*>(main->findWindow(expenses::EntryWindow));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), entry);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A hidden window keeps its state and comes back as it was.
    ProbeWindow* kept = search.data();
    main->showWindow(search::SearchWindow);
    EXPECT_EQ(main->findWindow(search::SearchWindow), kept);
    EXPECT_EQ(search->activations, 2);

    // Another top-level window taking the focus does not deactivate it.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(search->deactivations, 1);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_EQ(search->activations, 2);

    // Hiding the active window deactivates it.
    main->hideWindow(search::SearchWindow);
    EXPECT_EQ(search->deactivations, 2);
    main->showWindow(search::SearchWindow);
    EXPECT_EQ(search->activations, 3);

    // Closing deactivates the search window a third time and gives the entry window the active
    // place; the object itself is deleted later.
    main->closeWindow(search::SearchWindow);
    EXPECT_EQ(search->deactivations, 3);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), entry); // the entry window takes over
    EXPECT_EQ(main->findWindow(search::SearchWindow), nullptr);
    app_testing::flushDeletes();
    EXPECT_EQ(search, nullptr);
}

TEST(MainWindow, StatusLineAndMenuStatesThroughTheWorkspace)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("b.bgd"));
    auto main = env.makeMainWindow();
    platform::Workspace& workspace = *main;
    auto* status1 = main->findChild<QWidget*>(QStringLiteral("Status1"));
    auto* label1 = status1->findChild<QLabel*>(QStringLiteral("Label1"));
    // The status strip stays hidden until some line is shown in it.
    EXPECT_FALSE(status1->isVisibleTo(main.get()));

    workspace.showStatusLine(QStringLiteral("Remember to plan."));
    EXPECT_TRUE(status1->isVisibleTo(main.get()));
    EXPECT_EQ(label1->text(), "Remember to plan.");

    app_testing::startOn(*main, path);
    // The comma locale makes the totals read 0,00$ instead of 0.00$.
    testing_support::CommaLocale comma(env.session);
    workspace.refreshStatusTotals();
    EXPECT_EQ(label1->text(), QStringLiteral("Yearly expenses / income : 0,00$ / 0,00$         "
                                             "Expenses / income of MARCH : 0,00$ / 0,00$"));

    workspace.setMenuEnabled(QStringLiteral("Categories"), true);
    workspace.setMenuVisible(QStringLiteral("Tableau"), true);
    EXPECT_TRUE(app_testing::menuEnabled(*main, "Categories"));
    EXPECT_TRUE(menuVisible(*main, "Tableau"));

    env.session.dateFormat = QStringLiteral("DD-MM-YYYY");
    // Saving writes both the new date format and the last file into the options file.
    workspace.saveOptions();
    EXPECT_EQ(app::ReadIniValue("Date", "DateType", " ", env.optionsPath()), "DD-MM-YYYY");
    EXPECT_EQ(app::ReadIniValue("Files", "LastFile", " ", env.optionsPath()), path);

    // The follow-up's months come back with a change that it shows, not
    // through the workspace.
    env.session.monthWindow = budget::ComputeMonthWindow(7, 2020);
    env.session.db.exec(QStringLiteral("INSERT INTO Revenus (Source, Montant) VALUES ('Pay', 1)"));
    EXPECT_EQ(env.session.monthWindow, budget::ComputeMonthWindow(3, 2026));
}

// Whatever font the status line is drawn in, a line too long for the
// window's width wraps and its strip grows to show it whole, and shrinks back.
TEST(MainWindow, TheStatusStripGrowsWithItsWrappedLine)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    main->show();
    auto* label1 = main->findChild<QLabel*>(QStringLiteral("Label1"));
    // Runs pending layout events, then asks whether the label is at least as tall as its text
    // needs at its current width.
    const auto shownWhole = [&] {
        QCoreApplication::processEvents();
        return label1->height() >= label1->heightForWidth(label1->width());
    };
    const QString line = QStringLiteral("Yearly expenses / income : 21474836,47$ / 21474836,47$         "
                                        "Expenses / income of SEPTEMBER : 21474836,47$ / 21474836,47$");
    static_cast<platform::Workspace&>(*main).showStatusLine(line);
    // One line's height in the label's own font, to tell the wrapped line from a single line.
    const int oneLine = label1->fontMetrics().lineSpacing();
    // The widths go down to 300 and back up to 900, so the strip must both grow and shrink back.
    for (const int width : {1200, 600, 400, 300, 900}) {
        main->resize(width, 500);
        EXPECT_TRUE(shownWhole()) << width << ": needs " << label1->heightForWidth(label1->width()) << ", has "
                                  << label1->height();
    }
    main->resize(300, 500);
    EXPECT_TRUE(shownWhole());
    // At 300 pixels the line needs at least two lines of height.
    EXPECT_GE(label1->height(), 2 * oneLine);
}

TEST(MainWindow, QuittingStoresThePlacementAndCompactsTheBudget)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("home.bgd"));
    QRect outer;
    {
        auto main = env.makeMainWindow();
        // Nothing stored yet: most of the screen, centred.
        EXPECT_EQ(main->frameGeometry(),
                  app::openingBounds(std::nullopt, {QGuiApplication::primaryScreen()->availableGeometry()}));
        app_testing::startOn(*main, path);
        env.session.db.prepare(QStringLiteral("INSERT INTO Mode (Mode) VALUES ('Card')")).run();
        main->show();
        main->setGeometry(QRect(150, 120, 600, 450));
        outer = main->frameGeometry();

        trigger(*main, "Quitter");
        // Closing after the quit command must not run the exit sequence a second time, so the quit
        // count stays 1.
        main->close(); // the exit sequence runs once
        EXPECT_EQ(env.quits, 1);
    }
    const app::Placement stored = app::readPlacement().placement.value();
    // The placement is stored in twips; rounding between pixels and twips allows a difference of
    // 1.
    EXPECT_NEAR(stored.left, platform::pixelsToTwips(outer.left()), 1);
    EXPECT_NEAR(stored.top, platform::pixelsToTwips(outer.top()), 1);
    EXPECT_NEAR(stored.width, platform::pixelsToTwips(outer.width()), 1);
    EXPECT_NEAR(stored.height, platform::pixelsToTwips(outer.height()), 1);
    // Compaction leaves no temporary file behind and keeps the inserted row.
    EXPECT_FALSE(QFileInfo::exists(env.file("n_budget.mbd")));
    {
        budget::Database db = budget::openBudget(path);
        budget::Statement modes = db.prepare(QStringLiteral("SELECT Mode FROM Mode"));
        ASSERT_TRUE(modes.next());
        EXPECT_EQ(modes.text(0), "Card");
    }

    // Closing a minimised window keeps the placement; a temporary file that
    // another program's compaction holds stops the compaction and the
    // budget stays as it was.
    testing_support::resetSession(env.session);
    env.writeFile(env.file("n_budget.mbd"), "left over");
    QFile held(env.file("n_budget.mbd"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // An exclusive, non-blocking lock on the temporary file stands for another program's
    // compaction holding it.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    const QByteArray budgetBefore = env.readFile(path);
    {
        auto main = env.makeMainWindow();
        // The new window opens at the outer frame stored by the first run.
        EXPECT_EQ(main->frameGeometry(), outer);
        app_testing::startOn(*main, path);
        main->show();
        main->setGeometry(QRect(10, 10, 300, 300));
        main->showMinimized();
        main->close();
        EXPECT_EQ(env.quits, 2);
    }
    // The window was minimised when closed, so the placement stored earlier is kept rather than
    // the 300-pixel one.
    EXPECT_EQ(app::readPlacement().placement.value().width, stored.width);
    EXPECT_EQ(env.readFile(env.file("n_budget.mbd")), "left over");
    // The held file and the budget are byte-for-byte as before, so compaction stopped without
    // touching either.
    EXPECT_EQ(env.readFile(path), budgetBefore);
}

TEST(MainWindow, ExpenseMenuReachesTheEntryWindow)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    app_testing::startOn(*main, env.makeBudget(env.file("b.bgd")));
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // The calendar command is enabled only because the entry window is the active one.
    ASSERT_TRUE(app_testing::menuEnabled(*main, "Calendrier1")); // the entry window is the active one

    trigger(*main, "Calendrier1");

    QWidget* calendar = main->findWindow(expenses::CalendarWindow);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->objectName(), "Calendrier");
    // The calendar sits in an MDI sub-window whose frame has no title bar.
    auto* frame = qobject_cast<QMdiSubWindow*>(calendar->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
}

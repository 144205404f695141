// The menus and the toolbar as the program shows them, and how subsystems
// plug their commands and windows into them.
#include "AppFixtures.h"

#include "app/MainMenus.h"
#include "app/MainToolbar.h"
#include "search/Install.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;

namespace {

// One row of the expected menu table, compared field by field with the QAction found for it. An
// empty caption doubles as the mark of a separator.
struct ExpectedEntry {
    const char* path; // object names from the menu bar down, separated by '/'
    const char* caption;
    // Parsed with QKeySequence. An empty string gives an empty sequence, so a row without a
    // shortcut also asserts that the action has none.
    const char* shortcut;
    bool enabled;
    // Compared with QAction::isVisible, which for a top menu reflects its menu action; the table
    // pairs each hidden menu with disabled.
    bool visible;
};

// What the program shows before any budget is open, with every subsystem of
// today installed. Entries whose commands are not part of the program yet
// are disabled; a hidden menu is disabled too (Qt's rule for hidden actions).
const ExpectedEntry Expected[] = {
    {"Fichiers", "&File", "", true, true},
    {"Fichiers/NouvelleBase", "Create a new database", "Ctrl+N", true, true},
    {"Fichiers/OuvrirBase", "Open an existing database", "Ctrl+O", true, true},
    {"Fichiers/Ligne4", "", "", true, true},
    {"Fichiers/Exporter", "Update (import expenses)", "", false, true},
    {"Fichiers/ImportBank", "Import a bank statement…", "", false, true},
    {"Fichiers/Securite", "Create a security copy of your database", "", false, true},
    {"Fichiers/BackUpNow", "Back up now", "", false, true},
    {"Fichiers/Backups", "Backups…", "", false, true},
    {"Fichiers/Ligne1", "", "", true, true},
    {"Fichiers/Quitter", "Quit the program", "Ctrl+Q", true, true},
    {"Edition", "&Edit", "", true, true},
    {"Edition/Annuler", "Undo", "Ctrl+Z", false, true},
    {"Edition/Refaire", "Redo", "Ctrl+Shift+Z", false, true},
    {"depense", "&Expenses", "", false, false},
    {"depense/AfficherDep", "Expenses data entry module", "Ctrl+D", true, true},
    {"depense/Ligne3", "", "", true, true},
    {"depense/Categories", "Category", "", false, true},
    {"depense/Categories/AjouterCategorie", "Add a category", "", true, true},
    {"depense/Categories/EffacerCategorie", "Erase the active category", "", true, true},
    {"depense/ModePaiement", "Payment mode", "", false, true},
    {"depense/ModePaiement/AjouterMode", "Add a payment mode", "", true, true},
    {"depense/ModePaiement/EffacerMode", "Erase the active payment mode", "", true, true},
    {"depense/Sauvegarder", "Save the expense", "", false, true},
    {"depense/Calendrier1", "Choose a new date with the calendar", "", false, true},
    {"consultation", "&Search", "", false, false},
    {"consultation/AfficherCon", "Expenses search module", "Ctrl+F", true, true},
    {"consultation/Ligne2", "", "", true, true},
    {"consultation/ExecuterRequete", "Execute the search", "Ctrl+T", false, true},
    {"consultation/Modifier", "Rename a category or a payment mode", "", false, true},
    {"consultation/Calendrier2", "Calendar (search)", "", false, true},
    {"Tableau", "&Table", "", false, false},
    {"Tableau/AfficherChamps", "Fields displayed", "", true, true},
    {"Tableau/AfficherChamps/Categorie", "Category", "F2", false, true},
    {"Tableau/AfficherChamps/DateAchat", "Purchase date", "F3", false, true},
    {"Tableau/AfficherChamps/Montant", "Amount", "F4", false, true},
    {"Tableau/AfficherChamps/ModeDePaiement", "Payment mode", "F5", false, true},
    {"Tableau/AfficherChamps/Description", "Description", "F6", false, true},
    {"Tableau/AfficherChamps/Commerce", "Store", "F7", false, true},
    {"Tableau/AfficherChamps/Ville", "City", "F8", false, true},
    {"Tableau/ModifDep", "Modify the active expense", "", false, true},
    {"Tableau/EffacerDep", "Erase the active expense", "", false, true},
    {"Tableau/mDescription", "View the complete description", "", false, true},
    {"Tableau/Ligne6", "", "", true, true},
    {"Tableau/Rapport1", "Report (HTML format)", "", false, true},
    {"Tableau/Rapport", "Report (Excel format)", "", false, true},
    {"Tableau/Graphique", "Graph (Excel format)", "", false, true},
    {"Suivre", "&Operations", "", false, false},
    {"Suivre/Revenues", "Income data entry module", "Ctrl+R", true, true},
    {"Suivre/Suivi", "Monthly cumulative follow-up", "Ctrl+S", true, true},
    {"Suivre/Planif", "Manual monthly-planning", "Ctrl+P", false, true},
    {"Suivre/AutoPlanif", "Automatic monthly-planning", "Ctrl+L", false, true},
    {"Suivre/Graphiques", "Charts", "", true, true},
    {"Aide", "&Help", "", true, true},
    {"Aide/Auteur", "Help summary", "", true, true},
    {"Aide/Wizard", "Wizard", "Ctrl+W", true, true},
    {"Aide/mLigne1", "", "", true, true},
    {"Aide/Propos", "About Budgora", "", true, true},
    {"Aide/visit", "Visit the Budgora web site", "", true, true},
};

// The object names from the menu bar down to `action`.
QString pathOf(const QAction* action, const QMenuBar& bar)
{
    // Builds the path leaf first and climbs one menu per pass. Example: AjouterCategorie gives
    // [AjouterCategorie], then [Categories, AjouterCategorie], then [depense, Categories,
    // AjouterCategorie], and the climb stops at the menu action of depense.
    QStringList names{action->objectName()};
    for (;;) {
        const QMenu* holder = nullptr;
        // A menu is associated both with its own menuAction and with the actions it holds.
        // Skipping the menu whose menuAction is this action keeps only the menus that list it as
        // an item. If several do, the last one seen wins.
        for (QObject* object : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(object); menu && menu->menuAction() != action)
                holder = menu;
        // No holding menu means the climb has reached a top-level action.
        if (!holder)
            break;
        names.prepend(holder->objectName());
        action = holder->menuAction();
    }
    // The path counts only when the top action sits directly in the menu bar. Otherwise the fixed
    // marker never equals a table path, so the comparison fails with a readable value.
    return bar.actions().contains(action) ? names.join(QLatin1Char('/')) : QStringLiteral("(not in the menu bar)");
}

} // namespace

// Checks the table in both directions: each row must match a live action in every property, and
// afterwards every entry declared by mainMenuEntries must have been one of the rows.
TEST(MenuTable, EveryEntryAsTheProgramShowsIt)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    const QMenuBar& bar = *main->menuBar();

    QStringList shown;
    for (const ExpectedEntry& expected : Expected) {
        // Only the last segment names the action, e.g. "Tableau/AfficherChamps/Montant" gives
        // "Montant". A top menu such as "Fichiers" gives itself.
        const QString name = QString::fromLatin1(expected.path).section(QLatin1Char('/'), -1);
        SCOPED_TRACE(expected.path);
        QAction* action = main->menuItem(name);
        // Stops this test on a missing entry, since every line below dereferences the action.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), name);
        // Checks placement separately from lookup, so an action with the right name in the wrong
        // menu still fails.
        EXPECT_EQ(pathOf(action, bar), expected.path);
        EXPECT_EQ(action->text(), expected.caption);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(expected.shortcut)));
        EXPECT_EQ(action->isEnabled(), expected.enabled);
        EXPECT_EQ(action->isVisible(), expected.visible);
        // Separators are exactly the rows with an empty caption, and no other row is one.
        EXPECT_EQ(action->isSeparator(), QByteArray(expected.caption).isEmpty());
        // Only the seven field toggles under AfficherChamps are checkable.
        EXPECT_EQ(action->isCheckable(), name == "Categorie" || name == "DateAchat" || name == "Montant" ||
                                             name == "ModeDePaiement" || name == "Description" ||
                                             name == "Commerce" || name == "Ville");
        // A checkable toggle starts checked; a plain action reports unchecked, so both cases
        // reduce to isCheckable.
        EXPECT_EQ(action->isChecked(), action->isCheckable());
        shown << name;
    }
    // Nothing more than the table: every entry the data declares is in it.
    for (const app::MenuEntry& entry : app::mainMenuEntries())
        EXPECT_TRUE(shown.contains(QString::fromLatin1(entry.objectName))) << entry.objectName;
}

// Registers a recording command for each toolbar entry. It then checks each button's two tooltips
// and that one press runs that entry's command and no other.
TEST(MenuTable, ToolbarButtonsRunTheirEntrysCommand)
{
    // Rows are in button-index order and are indexed up to ToolbarGeometry::ButtonCount, so there
    // must be at least that many rows.
    const struct {
        const char* tooltip;
        const char* entry;
    } expected[] = {
        {"Create a new database", "NouvelleBase"},
        {"Open an existing database", "OuvrirBase"},
        {"Expenses data entry module", "AfficherDep"},
        {"Expenses search module", "AfficherCon"},
        {"Manual monthly-planning", "Planif"},
        {"Automatic monthly-planning", "AutoPlanif"},
        {"Monthly cumulative follow-up", "Suivi"},
        {"Help summary", "Auteur"},
        {"Income data entry module", "Revenues"},
    };
    AppEnvironment env;
    auto main = env.makeMainWindow();
    QStringList ran;
    for (const auto& button : expected)
        main->addCommand(QString::fromLatin1(button.entry),
                         [&ran, entry = button.entry](platform::Workspace&) { ran << QString::fromLatin1(entry); });

    for (int index = 0; index < app::ToolbarGeometry::ButtonCount; ++index) {
        SCOPED_TRACE(index);
        // The button's frame and its image label must both carry the entry's caption as tooltip.
        EXPECT_EQ(main->findChild<QFrame*>(QStringLiteral("CoolBar_%1").arg(index))->toolTip(), expected[index].tooltip);
        EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("CoolBarImageColor_%1").arg(index))->toolTip(),
                  expected[index].tooltip);
        // Cleared before each press so that the comparison proves a single run for that button
        // alone.
        ran.clear();
        // Down then up makes a full click; the command has run by the time ButtonUp returns.
        main->toolbar().ButtonDown(index);
        main->toolbar().ButtonUp(index);
        EXPECT_EQ(ran, QStringList{expected[index].entry});
    }
}

// With no subsystem installed, an entry comes on only when it has a command and is not disabled by
// setMenuEnabled. Both conditions must hold.
TEST(MenuTable, AnEntryIsEnabledOnlyWithACommand)
{
    AppEnvironment env;
    app::MDIForm1 bare(env.session); // no subsystem installed
    const auto enabled = [&](const char* name) { return bare.menuItem(QString::fromLatin1(name))->isEnabled(); };

    EXPECT_TRUE(enabled("OuvrirBase")); // the main window's own commands
    EXPECT_FALSE(enabled("AfficherDep"));
    // setMenuEnabled alone cannot enable an entry that has no command.
    bare.setMenuEnabled(QStringLiteral("AfficherDep"), true);
    EXPECT_FALSE(enabled("AfficherDep"));
    int runs = 0;
    // Registering the command is what turns the entry on, and triggering the action runs it
    // exactly once.
    bare.addCommand(QStringLiteral("AfficherDep"), [&](platform::Workspace&) { ++runs; });
    EXPECT_TRUE(enabled("AfficherDep"));
    bare.menuItem(QStringLiteral("AfficherDep"))->trigger();
    EXPECT_EQ(runs, 1);

    // A command does not enable an entry that is disabled for another reason.
    bare.addCommand(QStringLiteral("Sauvegarder"), [](platform::Workspace&) {});
    // Sauvegarder starts disabled (see the table), so the command alone leaves it off until
    // setMenuEnabled agrees.
    EXPECT_FALSE(enabled("Sauvegarder"));
    bare.setMenuEnabled(QStringLiteral("Sauvegarder"), true);
    EXPECT_TRUE(enabled("Sauvegarder"));

    // A menu needs no command.
    bare.setMenuEnabled(QStringLiteral("Categories"), true);
    // A submenu's action is not a command entry, so setMenuEnabled is enough.
    EXPECT_TRUE(enabled("Categories"));
}

// Entries that a window's rules enable follow its activation: on while it is shown, off once it is
// hidden or closed. They still need a command of their own.
TEST(MenuTable, AWindowsActiveEntriesFollowItsActivation)
{
    AppEnvironment env;
    auto main = std::make_unique<app::MDIForm1>(env.session); // no subsystem installed
    main->show();
    // Activation drives the entries, so the main window must itself be active before any child
    // window can be.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Only ExecuterRequete gets a command; Modifier is listed by the rules but stays off, showing
    // that the rules never bypass the command requirement.
    main->addCommand(QStringLiteral("ExecuterRequete"), [](platform::Workspace&) {});
    main->addWindow(search::SearchWindow, [](platform::Workspace&) { return new QWidget; },
                    platform::WindowRules().enabling({"ExecuterRequete", "Modifier"}));
    const auto enabled = [&](const char* name) { return main->menuItem(QString::fromLatin1(name))->isEnabled(); };

    main->showWindow(search::SearchWindow);
    EXPECT_TRUE(enabled("ExecuterRequete"));
    EXPECT_FALSE(enabled("Modifier")); // no command
    // Hiding turns the entries off; showing the same window again restores them, as the next check
    // confirms.
    main->hideWindow(search::SearchWindow);
    EXPECT_FALSE(enabled("ExecuterRequete"));
    main->showWindow(search::SearchWindow);
    EXPECT_TRUE(enabled("ExecuterRequete"));
    // Closing has the same effect as hiding.
    main->closeWindow(search::SearchWindow);
    EXPECT_FALSE(enabled("ExecuterRequete"));
}

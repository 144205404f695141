/*
 * Holds the main window's menu layout and toolbar buttons as constant tables, and turns a list of
 * menu entries into Qt menus and actions. buildMenus walks the entries in table order: a Menu
 * entry creates a QMenu and records it by object name, so the entries after it that name that menu
 * are added inside it. The result maps every entry's object name, menus and separators included,
 * to its action, so callers can enable, hide, check or run entries by name.
 */
#include "app/MainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace app {

namespace {

using enum EntryKind;

// Captions are UTF-8; an entry that starts hidden or disabled says so.
constexpr MenuEntry Entries[] = {
    {.objectName = "Fichiers", .caption = "&File", .kind = Menu},
    {.menu = "Fichiers", .objectName = "NouvelleBase", .caption = "Create a new database", .shortcut = "Ctrl+N"},
    {.menu = "Fichiers", .objectName = "OuvrirBase", .caption = "Open an existing database", .shortcut = "Ctrl+O"},
    {.menu = "Fichiers", .objectName = "Ligne4", .kind = Separator},
    {.menu = "Fichiers", .objectName = "Exporter", .caption = "Update (import expenses)", .enabled = false},
    {.menu = "Fichiers", .objectName = "ImportBank", .caption = "Import a bank statement…", .enabled = false},
    {.menu = "Fichiers", .objectName = "Securite", .caption = "Create a security copy of your database",
     .enabled = false},
    {.menu = "Fichiers", .objectName = "BackUpNow", .caption = "Back up now", .enabled = false,
     .help = "Make a verified backup of the open budget now"},
    {.menu = "Fichiers", .objectName = "Backups", .caption = "Backups\u2026", .enabled = false,
     .help = "See the backups of the open budget, choose their folder, restore or delete one"},
    {.menu = "Fichiers", .objectName = "Ligne1", .kind = Separator},
    {.menu = "Fichiers", .objectName = "Quitter", .caption = "Quit the program", .shortcut = "Ctrl+Q"},

    // The captions name the step each would apply (EditMenu); Ctrl+Y also redoes.
    {.objectName = "Edition", .caption = "&Edit", .kind = Menu},
    {.menu = "Edition", .objectName = "Annuler", .caption = "Undo", .shortcut = "Ctrl+Z", .enabled = false},
    {.menu = "Edition", .objectName = "Refaire", .caption = "Redo", .shortcut = "Ctrl+Shift+Z", .enabled = false},

    {.objectName = "depense", .caption = "&Expenses", .kind = Menu, .visible = false},
    {.menu = "depense", .objectName = "AfficherDep", .caption = "Expenses data entry module", .shortcut = "Ctrl+D"},
    {.menu = "depense", .objectName = "Ligne3", .kind = Separator},
    {.menu = "depense", .objectName = "Categories", .caption = "Category", .kind = Menu, .enabled = false},
    {.menu = "Categories", .objectName = "AjouterCategorie", .caption = "Add a category"},
    {.menu = "Categories", .objectName = "EffacerCategorie", .caption = "Erase the active category"},
    {.menu = "depense", .objectName = "ModePaiement", .caption = "Payment mode", .kind = Menu, .enabled = false},
    {.menu = "ModePaiement", .objectName = "AjouterMode", .caption = "Add a payment mode"},
    {.menu = "ModePaiement", .objectName = "EffacerMode", .caption = "Erase the active payment mode"},
    {.menu = "depense", .objectName = "Sauvegarder", .caption = "Save the expense", .enabled = false},
    {.menu = "depense", .objectName = "Calendrier1", .caption = "Choose a new date with the calendar",
     .enabled = false},

    {.objectName = "consultation", .caption = "&Search", .kind = Menu, .visible = false},
    {.menu = "consultation", .objectName = "AfficherCon", .caption = "Expenses search module", .shortcut = "Ctrl+F"},
    {.menu = "consultation", .objectName = "Ligne2", .kind = Separator},
    {.menu = "consultation", .objectName = "ExecuterRequete", .caption = "Execute the search", .shortcut = "Ctrl+T",
     .enabled = false},
    {.menu = "consultation", .objectName = "Modifier", .caption = "Rename a category or a payment mode",
     .enabled = false},
    {.menu = "consultation", .objectName = "Calendrier2", .caption = "Calendar (search)", .enabled = false},

    {.objectName = "Tableau", .caption = "&Table", .kind = Menu, .visible = false},
    {.menu = "Tableau", .objectName = "AfficherChamps", .caption = "Fields displayed", .kind = Menu},
    {.menu = "AfficherChamps", .objectName = "Categorie", .caption = "Category", .shortcut = "F2", .kind = Check, .enabled = false},
    {.menu = "AfficherChamps", .objectName = "DateAchat", .caption = "Purchase date", .shortcut = "F3", .kind = Check, .enabled = false},
    {.menu = "AfficherChamps", .objectName = "Montant", .caption = "Amount", .shortcut = "F4", .kind = Check, .enabled = false},
    {.menu = "AfficherChamps", .objectName = "ModeDePaiement", .caption = "Payment mode", .shortcut = "F5",
     .kind = Check, .enabled = false},
    {.menu = "AfficherChamps", .objectName = "Description", .caption = "Description", .shortcut = "F6", .kind = Check, .enabled = false},
    {.menu = "AfficherChamps", .objectName = "Commerce", .caption = "Store", .shortcut = "F7", .kind = Check, .enabled = false},
    {.menu = "AfficherChamps", .objectName = "Ville", .caption = "City", .shortcut = "F8", .kind = Check, .enabled = false},
    {.menu = "Tableau", .objectName = "ModifDep", .caption = "Modify the active expense", .enabled = false},
    {.menu = "Tableau", .objectName = "EffacerDep", .caption = "Erase the active expense", .enabled = false},
    {.menu = "Tableau", .objectName = "mDescription", .caption = "View the complete description", .enabled = false},
    {.menu = "Tableau", .objectName = "Ligne6", .kind = Separator},
    {.menu = "Tableau", .objectName = "Rapport1", .caption = "Report (HTML format)", .enabled = false},
    {.menu = "Tableau", .objectName = "Rapport", .caption = "Report (Excel format)", .enabled = false},
    {.menu = "Tableau", .objectName = "Graphique", .caption = "Graph (Excel format)", .enabled = false},

    {.objectName = "Suivre", .caption = "&Operations", .kind = Menu, .visible = false},
    {.menu = "Suivre", .objectName = "Revenues", .caption = "Income data entry module", .shortcut = "Ctrl+R"},
    {.menu = "Suivre", .objectName = "Suivi", .caption = "Monthly cumulative follow-up", .shortcut = "Ctrl+S"},
    {.menu = "Suivre", .objectName = "Planif", .caption = "Manual monthly-planning", .shortcut = "Ctrl+P",
     .enabled = false},
    {.menu = "Suivre", .objectName = "AutoPlanif", .caption = "Automatic monthly-planning", .shortcut = "Ctrl+L",
     .enabled = false},
    {.menu = "Suivre", .objectName = "Graphiques", .caption = "Charts"},

    {.objectName = "Aide", .caption = "&Help", .kind = Menu},
    {.menu = "Aide", .objectName = "Auteur", .caption = "Help summary"},
    {.menu = "Aide", .objectName = "Wizard", .caption = "Wizard", .shortcut = "Ctrl+W"},
    {.menu = "Aide", .objectName = "mLigne1", .kind = Separator},
    {.menu = "Aide", .objectName = "Propos", .caption = "About Budgora"},
    {.menu = "Aide", .objectName = "visit", .caption = "Visit the Budgora web site"},
};

// Each button gives its caption, the object name of the menu entry it stands for, and a flag that
// is true only for create, open and the help summary. The array length is fixed by
// ToolbarGeometry::AllButtons, and ten buttons are listed.
const std::array<ToolbarButton, ToolbarGeometry::AllButtons> Buttons = {{
    {"Create a new database", "NouvelleBase", true},
    {"Open an existing database", "OuvrirBase", true},
    {"Expenses data entry module", "AfficherDep", false},
    {"Expenses search module", "AfficherCon", false},
    {"Manual monthly-planning", "Planif", false},
    {"Automatic monthly-planning", "AutoPlanif", false},
    {"Monthly cumulative follow-up", "Suivi", false},
    {"Help summary", "Auteur", true},
    {"Income data entry module", "Revenues", false},
    {"Charts", "Graphiques", false},
}};

} // namespace

// The span views the static table, so it stays valid for the life of the program.
std::span<const MenuEntry> mainMenuEntries() { return Entries; }

// Returns a reference to the static button table, not a copy.
const std::array<ToolbarButton, ToolbarGeometry::AllButtons>& toolbarButtons() { return Buttons; }

// An entry can only be placed in a menu created by an earlier entry, so a menu's entry must come
// before the entries that name it. A Menu entry whose parent name matches no earlier menu goes on
// the menu bar instead.
QHash<QString, QAction*> buildMenus(QMenuBar& bar, std::span<const MenuEntry> entries)
{
    // Only Menu entries are recorded here, so a name that belongs to a command or a separator
    // never becomes a parent.
    QHash<QString, QMenu*> menus;
    QHash<QString, QAction*> built;
    for (const MenuEntry& entry : entries) {
        // Object names and shortcuts are read as Latin-1, while captions and help are read as
        // UTF-8 so characters such as the ellipsis in "Backups…" come through.
        const QString name = QString::fromLatin1(entry.objectName);
        const QString caption = QString::fromUtf8(entry.caption);
        QMenu* holder = menus.value(QString::fromLatin1(entry.menu));
        QAction* action = nullptr;
        switch (entry.kind) {
        case EntryKind::Menu: {
            // A nested menu, such as "Categories" inside "depense", is added to its holder rather
            // than to the bar.
            QMenu* menu = holder ? holder->addMenu(caption) : bar.addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            // The menu's own action goes into the result. This lets a whole menu be hidden or
            // disabled by name: "depense" starts invisible and "Categories" starts disabled.
            action = menu->menuAction();
            break;
        }
        case EntryKind::Separator:
            action = holder->addSeparator();
            break;
        case EntryKind::Command:
        case EntryKind::Check:
            action = holder->addAction(caption);
            // An empty shortcut text gives an empty key sequence, so the action gets no shortcut.
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
            action->setCheckable(entry.kind == EntryKind::Check);
            // Every check entry starts checked, so all seven displayed-field entries (F2 to F8)
            // begin ticked even though they begin disabled.
            action->setChecked(entry.kind == EntryKind::Check);
            break;
        }
        // Only entries with help text get a status tip and a tooltip. The holding menu is then
        // told to show tooltips, because menus do not show them otherwise. In this table that
        // applies to "BackUpNow" and "Backups" in the File menu.
        if (const QString help = QString::fromUtf8(entry.help); !help.isEmpty()) {
            action->setStatusTip(help);
            action->setToolTip(help);
            holder->setToolTipsVisible(true);
        }
        // Both the action and, for a Menu entry, its QMenu carry the entry's object name, so
        // either can be found by the same name.
        action->setObjectName(name);
        // Enabled and visible are applied last, after the action exists and is placed, so an entry
        // like "Exporter" is created and then disabled.
        action->setEnabled(entry.enabled);
        action->setVisible(entry.visible);
        // If two entries shared an object name, the later action would replace the earlier one in
        // the map.
        built.insert(name, action);
    }
    return built;
}

} // namespace app

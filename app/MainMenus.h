#pragma once

#include "app/ToolbarGeometry.h"

#include <QHash>
#include <QString>

#include <array>
#include <span>

class QAction;
class QMenuBar;

namespace app {

enum class EntryKind {
    Menu,      // a menu of the bar, or a submenu
    Command,   // runs the command registered under its object name
    Check,     // a command entry with a check mark, checked at first
    Separator,
};

// One entry of the main window's menus.
struct MenuEntry {
    const char* menu = "";       // object name of the menu that holds it; "" for the menu bar
    const char* objectName = "";
    const char* caption = "";
    const char* shortcut = "";
    EntryKind kind = EntryKind::Command;
    bool enabled = true;         // at first, before any budget is open
    bool visible = true;
    // What the entry does, in a sentence: its status tip, and the tooltip
    // shown while the pointer rests on it in its menu.
    const char* help = "";
};

// The entries in the order they are shown; a menu comes before its entries.
std::span<const MenuEntry> mainMenuEntries();

// One button of the toolbar: the menu entry whose command it runs.
struct ToolbarButton {
    const char* tooltip = "";
    const char* command = "";
    bool offeredAtStart = false; // else offered once a budget is open
};

// By button index (not left-to-right position).
const std::array<ToolbarButton, ToolbarGeometry::AllButtons>& toolbarButtons();

// Builds `entries` into `bar`. Every entry, menus and separators included,
// is returned by object name; a menu's entry is its menuAction().
QHash<QString, QAction*> buildMenus(QMenuBar& bar, std::span<const MenuEntry> entries);

} // namespace app

#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

// Builds a working window; the main window places it in a sub-window.
using WindowFactory = std::function<QWidget*(Workspace&)>;
// What a menu entry (and the toolbar button that names it) does.
using Command = std::function<void(Workspace&)>;

// How a working window lives beside the others, declared with it: the main
// window applies these rules, the window itself only does its own work.
struct WindowRules {
    // What the window does when another one becomes the active one.
    enum class Leaving { Stays, Hides, Closes };

    // Menu entries (by object name) enabled while the window is the active
    // one and disabled when it stops being active.
    QStringList activeEntries;
    // The windows closed, then those hidden, when the window becomes the
    // active one; with `arrangeWhenBuilt`, once as it is built instead.
    QList<WindowId> closes;
    QList<WindowId> hides;
    bool arrangeWhenBuilt = false;
    // Placed centred across the main window's client area, its top at a
    // fifth of the free height, as it is first shown.
    bool centredWhenFirstShown = false;
    Leaving whenLeft = Leaving::Stays;
    // The requests of other subsystems that the window answers.
    Offers offers;

    // Declared in a chain: WindowRules().enabling({...}).closing({...}).
    WindowRules& enabling(QStringList entries)
    {
        activeEntries = std::move(entries);
        return *this;
    }
    WindowRules& closing(QList<WindowId> windows)
    {
        closes = std::move(windows);
        return *this;
    }
    WindowRules& hiding(QList<WindowId> windows)
    {
        hides = std::move(windows);
        return *this;
    }
    WindowRules& whenBuilt()
    {
        arrangeWhenBuilt = true;
        return *this;
    }
    WindowRules& centred()
    {
        centredWhenFirstShown = true;
        return *this;
    }
    WindowRules& whenLeftIt(Leaving leaving)
    {
        whenLeft = leaving;
        return *this;
    }
    WindowRules& offering(Offers offered)
    {
        offers = offered;
        return *this;
    }
};

// Moving the mouse over `window` or any of its controls ends the toolbar's
// highlight: done for every working window as it is built.
void endToolbarHighlightOnHover(Workspace& workspace, QWidget& window);

// Closes, then hides, the windows that `rules` name.
void arrangeOthers(Workspace& workspace, const WindowRules& rules);
// Hides or closes the window `id` as it stops being the active one.
void leave(Workspace& workspace, const WindowId& id, const WindowRules& rules);

// Where a subsystem plugs its windows and commands into the main window, from
// its one entry point at start-up. A menu entry without a command stays
// disabled, whatever else asks for it; a window without a factory is never
// shown.
class Registry {
public:
    virtual ~Registry() = default;

    virtual void addWindow(const WindowId& id, WindowFactory factory, const WindowRules& rules = {}) = 0;
    virtual void addCommand(const QString& entry, Command command) = 0;
};

} // namespace platform

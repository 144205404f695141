#pragma once

#include "platform/Workspace.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

// Builds a working window; the main window places it in a sub-window.
using WindowFactory = std::function<QWidget*(Workspace&)>;
// What a menu entry (and the toolbar button that names it) does.
using Command = std::function<void(Workspace&)>;

// Where a subsystem plugs its windows and commands into the main window, from
// its one entry point at start-up. A menu entry without a command stays
// disabled, whatever else asks for it; a window without a factory is never
// shown.
class Registry {
public:
    virtual ~Registry() = default;

    // `activeEntries` (menu entries by object name) are enabled while the
    // window is the active one and disabled when it stops being active.
    virtual void addWindow(WindowId id, WindowFactory factory, const QStringList& activeEntries = {}) = 0;
    virtual void addCommand(const QString& entry, Command command) = 0;
};

} // namespace platform

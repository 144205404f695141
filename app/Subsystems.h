#pragma once

#include "platform/Workspace.h"

#include <QList>

namespace platform {
class Registry;
struct Session;
}

namespace app {

// Plugs every subsystem's windows and commands into the main window, through
// each subsystem's one entry point.
void installSubsystems(platform::Registry& registry, platform::Session& session);

// The working windows that a budget becoming current closes (those of a
// budget just created, and those of a budget opened), and the one it shows.
struct BudgetWindows {
    QList<platform::WindowId> closedWhenCreated;
    QList<platform::WindowId> closedWhenOpened;
    platform::WindowId shown;
};
const BudgetWindows& budgetWindows();

} // namespace app

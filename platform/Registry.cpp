#include "platform/Registry.h"

namespace platform {

void arrangeOthers(Workspace& workspace, const WindowRules& rules)
{
    for (const WindowId& id : rules.closes)
        workspace.closeWindow(id);
    for (const WindowId& id : rules.hides)
        workspace.hideWindow(id);
}

void leave(Workspace& workspace, const WindowId& id, const WindowRules& rules)
{
    switch (rules.whenLeft) {
    case WindowRules::Leaving::Hides:
        workspace.hideWindow(id);
        break;
    case WindowRules::Leaving::Closes:
        workspace.closeWindow(id);
        break;
    case WindowRules::Leaving::Stays:
        break;
    }
}

} // namespace platform

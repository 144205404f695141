#include "planning/Install.h"

#include "budget/Session.h"
#include "planning/Automatique.h"
#include "planning/Planification.h"
#include "platform/Services.h"

namespace planning {

namespace {

using platform::WindowId;

// Shows a window under the busy cursor, building it when needed.
platform::Command showing(WindowId id)
{
    return [id](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.showWindow(id);
    };
}

} // namespace

void install(platform::Registry& registry, budget::Session& session)
{
    // Neither window changes a menu entry while it is active.
    registry.addWindow(WindowId::ManualPlanning,
                       [&session](platform::Workspace& workspace) { return new Planification(workspace, session); });
    registry.addWindow(WindowId::AutoPlanning,
                       [&session](platform::Workspace& workspace) { return new Automatique(workspace, session); });
    registry.addCommand(QStringLiteral("Planif"), showing(WindowId::ManualPlanning));
    registry.addCommand(QStringLiteral("AutoPlanif"), showing(WindowId::AutoPlanning));
}

} // namespace planning

#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace planning {

// Plugs the manual and the automatic monthly-planning windows, the monthly
// follow-up and the commands of their menu entries (Planif, AutoPlanif,
// Suivi) into the main window.
// The windows built from then on work on `session`, which must outlive them
// and the registry.
void install(platform::Registry& registry, platform::Session& session);

} // namespace planning

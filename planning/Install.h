#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace planning {

// The names its windows are registered under.
inline const platform::WindowId ManualPlanningWindow = QStringLiteral("ManualPlanning"); // Planification
inline const platform::WindowId AutoPlanningWindow = QStringLiteral("AutoPlanning");     // Automatique
inline const platform::WindowId FollowUpWindow = QStringLiteral("FollowUp");             // SuiviCumul

// Plugs the manual and the automatic monthly-planning windows, the monthly
// follow-up and the commands of their menu entries (Planif, AutoPlanif,
// Suivi) into the main window.
// The windows built from then on work on `session`, which must outlive them
// and the registry.
void install(platform::Registry& registry, platform::Session& session);

} // namespace planning

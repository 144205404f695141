#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace charts {

// The name the charts window is registered under.
inline const platform::WindowId ChartsWindow = QStringLiteral("Charts");

// Plugs the charts window and the command of its menu entry (Graphiques)
// into the main window. The window works on `session`, which must outlive it.
void install(platform::Registry& registry, platform::Session& session);

} // namespace charts

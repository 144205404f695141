#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace search {

// The names its windows are registered under.
inline const platform::WindowId SearchWindow = QStringLiteral("Search");   // Form1
inline const platform::WindowId ResultsWindow = QStringLiteral("Results"); // Form3

// Plugs the search and results windows and their menu entries into the main window.
void install(platform::Registry& registry, platform::Session& session);

} // namespace search

#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace search {

// Plugs the search and results windows and their menu entries into the main window.
void install(platform::Registry& registry, platform::Session& session);

} // namespace search

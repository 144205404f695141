#pragma once

#include "platform/Registry.h"

namespace budget {
struct Session;
}

namespace search {

// Plugs the search and results windows and their menu entries into the main window.
void install(platform::Registry& registry, budget::Session& session);

} // namespace search

#pragma once

namespace budget {
struct Session;
}

namespace platform {
class Registry;
}

namespace app {

// Plugs every subsystem's windows and commands into the main window, through
// each subsystem's one entry point.
void installSubsystems(platform::Registry& registry, budget::Session& session);

} // namespace app

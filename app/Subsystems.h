#pragma once

namespace platform {
struct Session;
}

namespace platform {
class Registry;
}

namespace app {

// Plugs every subsystem's windows and commands into the main window, through
// each subsystem's one entry point.
void installSubsystems(platform::Registry& registry, platform::Session& session);

} // namespace app

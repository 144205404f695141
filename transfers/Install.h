#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace transfers {

// Plugs the File commands that work on a budget as a whole into the main
// window: "Update (import expenses)" (Exporter), "Create a security copy
// of your database" (Securite) and "Import a bank statement…" (ImportBank).
// They work on `session`, which must outlive the registry.
void install(platform::Registry& registry, platform::Session& session);

} // namespace transfers

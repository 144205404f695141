#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace expenses {

// Plugs the expense entry window, the calendar pop-up and the commands of the
// Expenses menu into the main window. The windows built from then on work on
// `session`, which must outlive them and the registry.
void install(platform::Registry& registry, platform::Session& session);

} // namespace expenses

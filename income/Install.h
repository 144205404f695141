#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace income {

// The name its window is registered under.
inline const platform::WindowId IncomeWindow = QStringLiteral("Income"); // frmRevenus

// Plugs the income window and the command of its menu entry (Revenues) into
// the main window. The windows built from then on work on `session`, which
// must outlive them and the registry.
void install(platform::Registry& registry, platform::Session& session);

} // namespace income

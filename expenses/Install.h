#pragma once

#include "platform/Registry.h"

namespace platform {
struct Session;
}

namespace expenses {

// The names its windows are registered under.
inline const platform::WindowId EntryWindow = QStringLiteral("ExpenseEntry"); // Form2
inline const platform::WindowId CalendarWindow = QStringLiteral("Calendar");  // Calendrier

// Plugs the expense entry window, the calendar pop-up and the commands of the
// Expenses menu into the main window. The windows built from then on work on
// `session`, which must outlive them and the registry.
void install(platform::Registry& registry, platform::Session& session);

} // namespace expenses

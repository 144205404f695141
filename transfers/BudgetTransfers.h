#pragma once

#include <chrono>

namespace platform {
struct Session;
}

namespace platform {
class Workspace;
}

namespace transfers {

// Merges the expenses of a budget chosen by the person into the current one
// (budget::importExpenses), with a progress window that can cancel once the
// work lasts longer than `progressDelay`.
void Exporter(platform::Workspace& workspace, platform::Session& session,
              std::chrono::milliseconds progressDelay = std::chrono::milliseconds(400));

// Writes a copy of the current budget onto the removable disk
// (platform::removableDisk()), the budget staying open.
void Securite(platform::Workspace& workspace, platform::Session& session);

} // namespace transfers

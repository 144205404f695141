#include "app/Subsystems.h"

#include "expenses/Install.h"

namespace app {

void installSubsystems(platform::Registry& registry, budget::Session& session)
{
    expenses::install(registry, session);
}

} // namespace app

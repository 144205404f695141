#include "app/Subsystems.h"

#include "expenses/Install.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "search/Install.h"

namespace app {

void installSubsystems(platform::Registry& registry, platform::Session& session)
{
    expenses::install(registry, session);
    planning::install(registry, session);
    search::install(registry, session);
    income::install(registry, session);
}

} // namespace app

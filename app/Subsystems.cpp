/*
 * Installs each subsystem into the shared registry and session, one after another in a fixed
 * order. It also keeps, in a function-local static built on first use, the window lists that apply
 * when a budget becomes current.
 */
#include "app/Subsystems.h"

#include "charts/Install.h"
#include "expenses/Install.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "search/Install.h"
#include "transfers/Install.h"

namespace app {

void installSubsystems(platform::Registry& registry, platform::Session& session)
{
    expenses::install(registry, session);
    planning::install(registry, session);
    search::install(registry, session);
    income::install(registry, session);
    transfers::install(registry, session);
    charts::install(registry, session);
}

const BudgetWindows& budgetWindows()
{
    // The list for an opened budget is the one for a created budget plus the follow-up window. The
    // entry window is named both among the closed windows and as the one shown.
    static const BudgetWindows windows{
        {search::SearchWindow, search::ResultsWindow, expenses::EntryWindow, planning::ManualPlanningWindow},
        {search::SearchWindow, search::ResultsWindow, expenses::EntryWindow, planning::FollowUpWindow,
         planning::ManualPlanningWindow},
        expenses::EntryWindow,
    };
    return windows;
}

} // namespace app

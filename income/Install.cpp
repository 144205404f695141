#include "income/Install.h"

#include "platform/Session.h"
#include "income/frmRevenus.h"
#include "platform/Services.h"

namespace income {

void install(platform::Registry& registry, platform::Session& session)
{
    // As it loads, the income window closes the results and the planning
    // windows and hides the entry and search windows.
    registry.addWindow(IncomeWindow,
                       [&session](platform::Workspace& workspace) { return new frmRevenus(workspace, session); },
                       platform::WindowRules()
                           .centred()
                           .closing({QStringLiteral("Results"), QStringLiteral("AutoPlanning"),
                                     QStringLiteral("ManualPlanning")})
                           .hiding({QStringLiteral("ExpenseEntry"), QStringLiteral("Search")})
                           .whenBuilt());
    registry.addCommand(QStringLiteral("Revenues"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.showWindow(IncomeWindow);
    });
}

} // namespace income

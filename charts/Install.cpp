#include "charts/Install.h"

#include "charts/Charts.h"
#include "platform/Services.h"

namespace charts {

void install(platform::Registry& registry, platform::Session& session)
{
    // The charts hide when left and keep their choices; they make room as
    // the follow-up does.
    const QString results = QStringLiteral("Results"), income = QStringLiteral("Income"),
                  search = QStringLiteral("Search"), entry = QStringLiteral("ExpenseEntry");
    registry.addWindow(
        ChartsWindow, [&session](platform::Workspace& workspace) { return new Charts(workspace, session); },
        platform::WindowRules()
            .centred()
            .closing({income, QStringLiteral("ManualPlanning")})
            .hiding({search, entry, QStringLiteral("AutoPlanning"), QStringLiteral("FollowUp")})
            .whenLeftIt(platform::WindowRules::Leaving::Hides));
    registry.addCommand(QStringLiteral("Graphiques"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.showWindow(ChartsWindow);
    });
}

} // namespace charts

#include "charts/Install.h"

#include "charts/Charts.h"
#include "platform/Services.h"

namespace charts {

void install(platform::Registry& registry, platform::Session& session)
{
    // The charts stay where they are when another window becomes the active
    // one (the calendar pop-up serving their dates, the results of a bar),
    // and keep their choices; they make room as the follow-up does.
    const QString results = QStringLiteral("Results"), income = QStringLiteral("Income"),
                  search = QStringLiteral("Search"), entry = QStringLiteral("ExpenseEntry");
    registry.addWindow(
        ChartsWindow, [&session](platform::Workspace& workspace) { return new Charts(workspace, session); },
        platform::WindowRules()
            .centred()
            .closing({income, QStringLiteral("ManualPlanning")})
            .hiding({search, entry, QStringLiteral("AutoPlanning"), QStringLiteral("FollowUp")}));
    registry.addCommand(QStringLiteral("Graphiques"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.showWindow(ChartsWindow);
    });
}

} // namespace charts

#include "planning/Install.h"

#include "platform/Session.h"
#include "planning/Automatique.h"
#include "planning/FollowUpLogic.h"
#include "planning/Planification.h"
#include "planning/SuiviCumul.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <optional>

namespace planning {

namespace {

using platform::WindowRules;

// Shows a window under the busy cursor, building it when needed.
platform::Command showing(const platform::WindowId& id)
{
    return [id](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.showWindow(id);
    };
}

} // namespace

void install(platform::Registry& registry, platform::Session& session)
{
    // A change that discards the follow-up brings its months back to the
    // current month, whether a follow-up window is open or not (an open one
    // closes itself).
    QObject::connect(&session.db.notices(), &budget::ChangeNotifier::changed, &session.db.notices(),
                     [&session](budget::Changes changes) {
                         if (changes & FollowUpChanges)
                             resetMonthWindow(session);
                     });

    // Neither planning window changes a menu entry while it is active. The
    // manual planning closes when left (every opening starts afresh), the
    // automatic planning and the follow-up hide and keep what they show.
    const QString results = QStringLiteral("Results"), income = QStringLiteral("Income"),
                  search = QStringLiteral("Search"), entry = QStringLiteral("ExpenseEntry");
    registry.addWindow(
        ManualPlanningWindow,
        [&session](platform::Workspace& workspace) { return new Planification(workspace, session); },
        WindowRules().centred().closing({income}).hiding({entry}).whenLeftIt(WindowRules::Leaving::Closes));
    registry.addWindow(
        AutoPlanningWindow, [&session](platform::Workspace& workspace) { return new Automatique(workspace, session); },
        WindowRules()
            .centred()
            .closing({results, income, ManualPlanningWindow})
            .hiding({search, entry})
            .whenLeftIt(WindowRules::Leaving::Hides));
    registry.addCommand(QStringLiteral("Planif"), showing(ManualPlanningWindow));
    registry.addCommand(QStringLiteral("AutoPlanif"), showing(AutoPlanningWindow));

    registry.addWindow(
        FollowUpWindow, [&session](platform::Workspace& workspace) { return new SuiviCumul(workspace, session); },
        WindowRules()
            .centred()
            .closing({results, ManualPlanningWindow, AutoPlanningWindow, income})
            .hiding({search, entry})
            .whenLeftIt(WindowRules::Leaving::Hides));
    // A follow-up needs an expense; a hidden one is shown as it was left.
    registry.addCommand(QStringLiteral("Suivi"), [&session](platform::Workspace& workspace) {
        std::optional<platform::BusyCursor> busy(std::in_place);
        if (!hasExpenses(session.db)) {
            busy.reset();
            platform::dialogs().information(workspace.mainWidget(), QStringLiteral("Information"),
                                            NoExpenseForFollowUp);
            return;
        }
        workspace.showWindow(FollowUpWindow);
    });
}

} // namespace planning

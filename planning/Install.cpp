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

using platform::WindowId;

// Shows a window under the busy cursor, building it when needed.
platform::Command showing(WindowId id)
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

    // Neither window changes a menu entry while it is active.
    registry.addWindow(WindowId::ManualPlanning,
                       [&session](platform::Workspace& workspace) { return new Planification(workspace, session); });
    registry.addWindow(WindowId::AutoPlanning,
                       [&session](platform::Workspace& workspace) { return new Automatique(workspace, session); });
    registry.addCommand(QStringLiteral("Planif"), showing(WindowId::ManualPlanning));
    registry.addCommand(QStringLiteral("AutoPlanif"), showing(WindowId::AutoPlanning));

    registry.addWindow(WindowId::FollowUp,
                       [&session](platform::Workspace& workspace) { return new SuiviCumul(workspace, session); });
    // A follow-up needs an expense; a hidden one is shown as it was left.
    registry.addCommand(QStringLiteral("Suivi"), [&session](platform::Workspace& workspace) {
        std::optional<platform::BusyCursor> busy(std::in_place);
        if (!hasExpenses(session.db)) {
            busy.reset();
            platform::dialogs().information(workspace.mainWidget(), QStringLiteral("Information"),
                                            NoExpenseForFollowUp);
            return;
        }
        workspace.showWindow(WindowId::FollowUp);
    });
}

} // namespace planning

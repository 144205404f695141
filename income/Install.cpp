#include "income/Install.h"

#include "platform/Session.h"
#include "income/frmRevenus.h"
#include "platform/Services.h"

namespace income {

void install(platform::Registry& registry, platform::Session& session)
{
    using platform::WindowId;
    registry.addWindow(WindowId::Income,
                       [&session](platform::Workspace& workspace) { return new frmRevenus(workspace, session); });
    registry.addCommand(QStringLiteral("Revenues"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.showWindow(WindowId::Income);
    });
}

} // namespace income

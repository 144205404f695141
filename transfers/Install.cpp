/*
 * Registers three workspace commands with the registry; each is a lambda that hands the workspace
 * it receives, plus the session captured by reference, to its handler.
 */
#include "transfers/Install.h"

#include "platform/Session.h"
#include "transfers/BankImport.h"
#include "transfers/BudgetTransfers.h"

namespace transfers {

void install(platform::Registry& registry, platform::Session& session)
{
    // Session is captured by reference, not copied, so every command works on the same live
    // session.
    registry.addCommand(QStringLiteral("Exporter"),
                        [&session](platform::Workspace& workspace) { Exporter(workspace, session); });
    registry.addCommand(QStringLiteral("Securite"),
                        [&session](platform::Workspace& workspace) { Securite(workspace, session); });
    registry.addCommand(QStringLiteral("ImportBank"), [&session](platform::Workspace& workspace) {
        importBankStatement(workspace, session);
    });
}

} // namespace transfers

#pragma once

#include <QString>

namespace platform {
struct Session;
class Workspace;
} // namespace platform

namespace transfers {

// "File / Import a bank statement…": asks for a statement file, reads it,
// shows the preview (BankImportWindow) and writes the ticked lines in one
// transaction, after a backup, as one undo step.
void importBankStatement(platform::Workspace& workspace, platform::Session& session);

// The name of the import's undo step, as shown after "Undo ".
QString undoNameOfImport(int lines, const QString& fileName);

} // namespace transfers

#pragma once

#include <QString>

#include <functional>

namespace platform {
struct Session;
class Workspace;
} // namespace platform

namespace transfers {

// What the import asks of the rest of the program as it writes.
struct BankImportHooks {
    // Called before anything is written; throws budget::DbError to stop the import.
    std::function<void(platform::Session&)> backupBeforeWriting;
    // Called inside the import's transaction, before it commits.
    std::function<void(platform::Session&, const QString& undoName)> nameUndoStep;
};

// "File / Import a bank statement…": asks for a statement file, reads it,
// shows the preview (BankImportWindow) and writes the ticked lines in one
// transaction.
void importBankStatement(platform::Workspace& workspace, platform::Session& session, const BankImportHooks& hooks = {});

// The name of the import's undo step.
QString undoNameOfImport(int lines, const QString& fileName);

} // namespace transfers

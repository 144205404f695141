#pragma once

#include "budget/Sqlite.h"

#include <QString>

namespace budget {

// How a budget connection may use its file.
enum class FileAccess {
    ReadOnly,
    ReadWrite,
    Create, // read and write, making the file when there is none
};

// Opens a connection to the file at `path` with the hardening every budget
// file gets (defensive mode, no trusted schema, no triggers or views, no
// extension loading, length limits, cell size checks, the program's text
// functions and collation, the step time limit). A connection that writes
// waits for the file's lock up to a limit, interrupting the integrity
// checks meanwhile; one that reads waits as long. The connection must not
// be used by two threads at once (only sqlite3_interrupt may come from
// another). Throws DbError.
Database openConnection(const QString& path, FileAccess access);

// Budgets stay single files: rollback journal, synced at every commit.
void useSingleFileJournal(Database& db);

} // namespace budget

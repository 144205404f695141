#pragma once

#include "budget/Sqlite.h"

#include <QString>

namespace budget {

// The refusal shown for every budget that cannot be opened.
inline const char* const NotABudgetMessage = "Your file is not a valid .bgd database.";

// Creates a new budget at `path` with the whole schema and opens it.
// Fails when a file already exists there.
Database createBudget(const QString& path);

// Opens the budget at `path` as untrusted input: a symbolic link is followed
// to its target, the file must be a regular SQLite file with the six budget
// tables and their fields. Any refusal throws DbError.
Database openBudget(const QString& path);

// Gives the current month its follow-up rows when it has none yet: one row
// per category, exceeded amount 0, warning amount Null.
void EnsureMonthFollowUp(Database& db, const QString& monthName, int year);

// Closes `db` and replaces the budget file at `budgetPath` by its compacted
// copy, written first at `temporaryPath`. Nothing happens (and false is
// returned) when the temporary file already exists, when the budget is
// read-only or when any step fails; the budget file is never lost.
bool CompactBudget(Database& db, const QString& budgetPath, const QString& temporaryPath);

// Resolves a symbolic link to the file it names (the journal must sit beside
// the real file).
QString resolvedBudgetPath(const QString& path);

} // namespace budget

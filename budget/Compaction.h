#pragma once

#include "budget/Sqlite.h"

#include <QString>

namespace budget {

class BudgetLock;

// Closes `db` and replaces the budget file at `budgetPath` by its compacted
// copy, written first at `temporaryPath` (a FileReplacement); the copy keeps
// the budget's owner, group and permissions. From the copy to the rename the
// budget's write lock is held, so that no other program commits into the
// old file. Nothing happens (and false is returned) when another program's
// compaction holds the temporary file, when the budget is read-only or
// damaged, when the file at `budgetPath` is no longer the one `db` opened,
// when another program holds the budget open (BudgetLock; `heldLock` is
// this program's own lock on it, when it has one) or when any step fails;
// the budget file is never lost. A budget that nothing wrote since `db` was
// opened and that holds no free page is already compact: it is closed as it
// is, and true is returned.
bool CompactBudget(Database& db, const QString& budgetPath, const QString& temporaryPath,
                   const BudgetLock* heldLock = nullptr);

} // namespace budget

#pragma once

#include "budget/Sqlite.h"

#include <QString>

namespace budget {

// Writes a copy of the open budget `db` named `fileName` into `directory`
// and returns its path. The budget stays open: the copy is taken with the
// engine's online backup into a temporary file in `directory`
// (".NAME.budgora-copy"), which replaces an older copy of the same name
// through a FileReplacement: checked (it opens as a budget, is sound and
// holds the budget's rows and sums), synced and renamed. A failure leaves
// no partial file behind and an older copy as it was. Throws DbError with the reason (no such directory,
// not enough room, cannot write, the copy would replace the budget itself).
QString writeBudgetCopy(const Database& db, const QString& directory, const QString& fileName);

} // namespace budget

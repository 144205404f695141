#pragma once

#include "budget/Sqlite.h"

#include <QString>

namespace budget {

// Writes a copy of the open budget `db` named `fileName` into `directory`
// and returns its path. The budget stays open: the copy is taken with the
// engine's online backup into a temporary file in `directory`
// (".NAME.budgora-copy", locked while it is written; one that a killed copy
// left is removed), checked
// (it opens as a budget, is sound and holds as many rows in each table as
// the budget), synced and renamed over an older copy of the same name, and
// the directory is synced. A failure leaves no partial file behind and an
// older copy as it was. Throws DbError with the reason (no such directory,
// not enough room, cannot write, the copy would replace the budget itself).
QString writeBudgetCopy(const Database& db, const QString& directory, const QString& fileName);

} // namespace budget

#pragma once

#include "budget/Sqlite.h"

#include <QDate>
#include <QString>

namespace generator {

// A household's year up to `today`: categories with planning and messages,
// payment modes, a few hundred expenses with stores, cities and
// descriptions, monthly income and the months' planning snapshots.
void writeSampleBudget(budget::Database& db, QDate today, unsigned seed = 2026);

// `expenseCount` expenses over twenty years up to `lastDay`, forty
// categories, eight payment modes, realistic texts and a few exact
// duplicates; the stored forms of the program's own budgets.
void writeLargeBudget(budget::Database& db, int expenseCount, QDate lastDay, unsigned seed = 7);

} // namespace generator

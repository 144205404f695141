#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QDate>

namespace budget {

// The four sums of the status line.
struct StatusTotals {
    Money yearExpenses;  // expenses dated in today's year
    Money monthExpenses; // expenses dated in today's month
    Money yearIncome;    // income dated in today's year
    Money monthIncome;   // income dated in today's month
};

StatusTotals computeStatusTotals(const Database& db, QDate today);

// Sum of a category's expenses dated from `from` to `to`, both included;
// nullopt when it has none.
std::optional<Money> categorySpending(const Database& db, const QString& category, QDate from, QDate to);

} // namespace budget

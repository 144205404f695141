#pragma once

#include "expenses/ExpenseSaving.h"

#include <QString>

namespace robustness {

// The expenses the crash test stores: number n is its own description, in
// one of three categories, with a store, a city and a mode of its own, so
// that its category's recent stores, cities and last mode show whether its
// whole save was stored.
inline constexpr int CategoryCount = 3;

inline QString categoryOf(qint64 number) { return QStringLiteral("Category %1").arg(number % CategoryCount); }
inline QString descriptionOf(qint64 number) { return QStringLiteral("Expense %1").arg(number); }
inline QString storeOf(qint64 number) { return QStringLiteral("Store %1").arg(number); }
inline QString cityOf(qint64 number) { return QStringLiteral("City %1").arg(number); }
inline QString modeOf(qint64 number) { return QStringLiteral("Mode %1").arg(number % 4); }

inline expenses::ExpenseDraft draftOf(qint64 number)
{
    expenses::ExpenseDraft draft;
    draft.category = categoryOf(number);
    draft.dateText = QStringLiteral("2026-03-%1").arg(1 + number % 28, 2, 10, QLatin1Char('0'));
    draft.dateFormat = QStringLiteral("YYYY-MM-DD");
    draft.mode = modeOf(number);
    draft.amountText = QStringLiteral("%1.25").arg(number + 1);
    draft.description = descriptionOf(number);
    draft.store = storeOf(number);
    draft.city = cityOf(number);
    return draft;
}

} // namespace robustness

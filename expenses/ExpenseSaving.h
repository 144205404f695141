#pragma once

#include "budget/Categories.h"
#include "budget/Expenses.h"
#include "budget/Sqlite.h"

#include <QChar>
#include <QString>

#include <optional>
#include <stdexcept>

namespace expenses {

// The recent stores (or cities) after one more use of `used`: a name already
// among the first four moves to the front, any other enters at the front and
// pushes the fifth out. Names compare without regard to letter case; a name
// already first keeps its own capitals, a moved or new one is stored as typed.
// An empty name changes nothing.
budget::RecentSlots rotateRecent(const budget::RecentSlots& recent, const QString& used);

// What the entry window shows, as texts.
struct ExpenseDraft {
    QString category;
    QString dateText;   // written in dateFormat
    QString dateFormat; // one of DateTypes
    QString mode;
    QString amountText; // with the session's decimal separator
    QString description;
    QString store;
    QString city;
};

// The checks made before anything is stored, in this order.
enum class DraftCheck {
    Passed,
    NoCategory,
    NoMode,
    ZeroAmount,
    ControlCharacterInStore,
    ControlCharacterInCity,
    ControlCharacterInDescription, // one other than a line break or a tab
};

// Throws std::runtime_error (with the text to show) when the amount is not a number.
DraftCheck checkDraft(const ExpenseDraft& draft, QChar separator);

// The expense row of a draft; empty optional texts become Null. Throws
// std::runtime_error when the amount or the date cannot be read.
budget::Expense expenseFromDraft(const ExpenseDraft& draft, QChar separator);

// The stored expense that a save was to replace is no longer stored as it
// was read: it was changed or erased meanwhile.
class ReplacedExpenseGone : public std::runtime_error {
public:
    ReplacedExpenseGone() : std::runtime_error("The expense you were modifying was changed or erased meanwhile.") {}
};

// Adds the expense (in place of the stored expense `replacing`, when given),
// then brings the category's recent stores, cities and last payment mode up
// to date, all in one savepoint: a transaction of its own, or a part of
// the larger command that has one open. Returns false when the category has
// no row (then only the expense is stored). Throws on failure, having
// changed nothing: ReplacedExpenseGone when `replacing` is no longer stored
// with the values it was read with.
bool storeExpense(budget::Database& db, const ExpenseDraft& draft, QChar separator,
                  const std::optional<budget::FoundExpense>& replacing = std::nullopt);

} // namespace expenses

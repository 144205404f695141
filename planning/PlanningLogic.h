#pragma once

// The plain logic of the planning windows, testable without them: month
// items, the way from spending and its arithmetic, and the commands that
// write the planning. Each command runs in one transaction together with the
// snapshot of the current month it ends with: it is done whole, or it throws
// (budget::DbError, or std::overflow_error for an amount out of range) and
// changes nothing.

#include "budget/Money.h"
#include "budget/Planning.h"

#include <QString>

#include <optional>

namespace planning {

// The month as the planning windows list it: "AUGUST 1998".
QString monthItem(budget::MonthYear month);
// Back from a list item: the year is its last four characters, the month
// the MonthNames entry before the blank (budget::MonthNumber). nullopt for
// any other text.
std::optional<budget::MonthYear> monthOfItem(const QString& item);

// The current month, from today's date.
budget::MonthYear currentMonth();

enum class Direction { Inferior, Higher };

// How the way from spending sets each category's amounts from a month's total.
struct SpendingPlan {
    int warningPercent = 30; // 0 to 100
    Direction warningDirection = Direction::Inferior;
    int exceededPercent = 0;
    Direction exceededDirection = Direction::Higher;
};

// Whether the plan keeps each warning amount below its exceeded amount:
// both "Inferior" when e < w, both "Higher" when w < e, warning "Inferior"
// and exceeded "Higher" always, warning "Higher" and exceeded "Inferior"
// never. Percentages outside 0 to 100 are refused.
bool spendingPlanAccepted(const SpendingPlan& plan);

// `total` raised or lowered by `percent`, rounded to the cent, halves away from zero.
budget::Money adjustedAmount(budget::Money total, int percent, Direction direction);

struct PlannedAmounts {
    budget::Money warning;
    budget::Money exceeded;
    friend bool operator==(const PlannedAmounts&, const PlannedAmounts&) = default;
};

// The amounts the way from spending gives a category that spent `total` in
// the chosen month: no expense gives 0 and 0; a warning amount equal to the
// exceeded amount gives no warning (0).
PlannedAmounts plannedFromSpending(std::optional<budget::Money> total, const SpendingPlan& plan);

// Rewrites `month`'s snapshot (a MonthNames entry) of `year` from the
// categories. Like every command below, the snapshot it commits is announced
// by the budget (budget::Change::Snapshots), which discards the follow-up.
void SnapshotPlanning(budget::Database& db, const QString& month, int year);

// Saves one category's planning (found by its name) and the current month's
// snapshot. False, and nothing written, when the category no longer exists.
bool savePlanning(budget::Database& db, const budget::PlanningRow& row, budget::MonthYear current);

// The categories' amounts take those of `from`'s snapshot; then the
// current month's snapshot.
void CopyPlanning(budget::Database& db, budget::MonthYear from, budget::MonthYear current);

// Every category's amounts are planned from what it spent in `from`
// (plannedFromSpending); messages stay. Then the current month's snapshot.
void PlanFromExpenses(budget::Database& db, const SpendingPlan& plan, budget::MonthYear from,
                      budget::MonthYear current);

} // namespace planning

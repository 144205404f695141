/*
 * Implements the planning commands and their helpers. Each command opens an undo step named after
 * it, then a transaction, writes the planning, writes the current month's snapshot through
 * writeSnapshot, and commits last, so a throw anywhere before the commit leaves the transaction
 * uncommitted. savePlanning returns false before the commit when the category's row is not
 * updated. monthItem and monthOfItem turn months into list items and back, and adjustedAmount and
 * plannedFromSpending do the arithmetic of planning from a month's spending.
 */
#include "planning/PlanningLogic.h"

#include "budget/Dates.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "budget/UndoJournal.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace planning {

namespace {

// The name of an automatic planning's undo step: the month it plans from.
QString automaticPlanningName(budget::MonthYear from)
{
    return QStringLiteral("automatic planning of %1 %2").arg(budget::monthName(from.month)).arg(from.year);
}

void writeSnapshot(budget::Database& db, budget::MonthYear month) { budget::writePlanningSnapshot(db, month); }

} // namespace

QString monthItem(budget::MonthYear month)
{
    // Example: month 8 of 1998 gives monthName(8), a blank and "1998".
    return budget::monthName(month.month) + QLatin1Char(' ') + QString::number(month.year);
}

std::optional<budget::MonthYear> monthOfItem(const QString& item)
{
    // The shortest item accepted is one character, a blank and four digits, such as "X 1998".
    if (item.size() < 6 || item[item.size() - 5] != QLatin1Char(' '))
        return std::nullopt;
    const QString yearText = item.right(4);
    for (const QChar c : yearText)
        if (!c.isDigit())
            return std::nullopt;
    // The text before the blank; MonthNumber returns 0 for anything that is not a month name.
    const int month = budget::MonthNumber(item.left(item.size() - 5));
    if (month == 0)
        return std::nullopt;
    return budget::MonthYear{month, yearText.toInt()};
}

budget::MonthYear currentMonth()
{
    const QDate today = platform::today();
    return {today.month(), today.year()};
}

bool spendingPlanAccepted(const SpendingPlan& plan)
{
    const int w = plan.warningPercent;
    const int e = plan.exceededPercent;
    if (w < 0 || w > 100 || e < 0 || e > 100)
        return false;
    const bool warningHigher = plan.warningDirection == Direction::Higher;
    const bool exceededHigher = plan.exceededDirection == Direction::Higher;
    // Both lowered: the warning is total × (100 − w) and the exceeded total × (100 − e), lower
    // only when e < w. Example: w 30 and e 0 give 70% against 100%.
    if (!warningHigher && !exceededHigher)
        return e < w;
    if (warningHigher && exceededHigher)
        return w < e;
    // Only warning "Inferior" with exceeded "Higher" is left accepted; warning "Higher" with
    // exceeded "Inferior" is refused.
    return !warningHigher; // warning "Inferior" and exceeded "Higher"
}

budget::Money adjustedAmount(budget::Money total, int percent, Direction direction)
{
    // Example: Inferior 30 gives 70, so 150.00 becomes 105.00; Higher 20 gives 120, so 150.00
    // becomes 180.00.
    const int factor = direction == Direction::Higher ? 100 + percent : 100 - percent;
    const budget::Money adjusted = total.scaledToCents(factor, 100);
    // The planning keeps to amounts whose cents stay within a ten-thousandth of the range.
    const std::int64_t cents = adjusted.units() / 100;
    if (cents > std::numeric_limits<std::int64_t>::max() / budget::Money::Scale ||
        cents < std::numeric_limits<std::int64_t>::min() / budget::Money::Scale)
        throw std::overflow_error("The amount is out of range.");
    return adjusted;
}

PlannedAmounts plannedFromSpending(std::optional<budget::Money> total, const SpendingPlan& plan)
{
    if (!total)
        return {};
    const budget::Money warning = adjustedAmount(*total, plan.warningPercent, plan.warningDirection);
    const budget::Money exceeded = adjustedAmount(*total, plan.exceededPercent, plan.exceededDirection);
    // Example: Inferior 0 and Higher 0 both give the total itself, so the warning becomes 0 and
    // only the exceeded amount is kept.
    return {warning == exceeded ? budget::Money() : warning, exceeded};
}

void SnapshotPlanning(budget::Database& db, const QString& month, int year)
{
    const int number = budget::MonthNumber(month);
    // Thrown before the undo step and the transaction are opened.
    if (number == 0)
        throw budget::DbError(QStringLiteral("%1 is not the name of a month.").arg(month));
    const budget::UndoStep step(db, QStringLiteral("snapshot of the planning of %1 %2").arg(month).arg(year));
    budget::Transaction transaction(db);
    writeSnapshot(db, {number, year});
    transaction.commit();
}

bool savePlanning(budget::Database& db, const budget::PlanningRow& row, budget::MonthYear current)
{
    const budget::UndoStep step(db, QStringLiteral("manual planning of %1").arg(row.category));
    budget::Transaction transaction(db);
    // The transaction is left uncommitted.
    if (!budget::updatePlanning(db, row))
        return false; // rolled back: nothing was written
    writeSnapshot(db, current);
    transaction.commit();
    return true;
}

void CopyPlanning(budget::Database& db, budget::MonthYear from, budget::MonthYear current)
{
    // The busy cursor lasts until the command returns or throws.
    const platform::BusyCursor busy;
    const budget::UndoStep step(db, automaticPlanningName(from));
    budget::Transaction transaction(db);
    budget::copySnapshotToPlanning(db, from);
    writeSnapshot(db, current);
    transaction.commit();
}

void PlanFromExpenses(budget::Database& db, const SpendingPlan& plan, budget::MonthYear from,
                      budget::MonthYear current)
{
    const platform::BusyCursor busy;
    const budget::UndoStep step(db, automaticPlanningName(from));
    budget::Transaction transaction(db);
    // A category that spent nothing in `from` has no total and is set to 0 and 0.
    for (const budget::CategorySpending& category : budget::monthSpendingByCategory(db, from)) {
        const PlannedAmounts amounts = plannedFromSpending(category.total, plan);
        budget::setPlanningAmounts(db, category.category, amounts.warning, amounts.exceeded);
    }
    writeSnapshot(db, current);
    transaction.commit();
}

} // namespace planning

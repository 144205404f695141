/*
 * Turns a category's spending of the month into the message to show. planningMessage sums the
 * expenses from the first of today's month to today, reads the category's two planned amounts, and
 * lets planningVerdict choose between none, warning and exceeded; only the chosen level's heading,
 * message and planned amount are filled in, with amounts written with the caller's separator.
 */
#include "expenses/PlanningCheck.h"

#include "budget/Categories.h"
#include "budget/Totals.h"

namespace expenses {

PlanningVerdict planningVerdict(budget::Money total, budget::Money warning, budget::Money exceeded)
{
    // Example with warning 100 and exceeded 150: a total of 160 gives Exceeded, 120 gives Warning,
    // 90 gives None. With exceeded 0, any total above zero gives None, even above a warning of
    // 100.
    const budget::Money zero;
    if (total > exceeded)
        return exceeded > zero ? PlanningVerdict::Exceeded : PlanningVerdict::None;
    if (total > warning && warning > zero)
        return PlanningVerdict::Warning;
    return PlanningVerdict::None;
}

std::optional<PlanningMessage> planningMessage(const budget::Database& db, const QString& category, QDate today,
                                               QChar separator)
{
    const QDate monthStart(today.year(), today.month(), 1);
    const std::optional<budget::Money> total = budget::categorySpending(db, category, monthStart, today);
    // A category with no spending total gives no message.
    if (!total)
        return std::nullopt;
    const std::optional<budget::CategoryRow> row = budget::findCategory(db, category);
    // An unknown category gives no message either.
    if (!row)
        return std::nullopt;
    const budget::Money warning = row->warningAmount.value_or(budget::Money());
    const budget::Money exceeded = row->exceededAmount.value_or(budget::Money());

    PlanningMessage shown;
    shown.verdict = planningVerdict(*total, warning, exceeded);
    budget::Money planned;
    switch (shown.verdict) {
    case PlanningVerdict::None:
        // Returns before any text is built.
        return std::nullopt;
    case PlanningVerdict::Exceeded:
        shown.heading = QStringLiteral("Exceeded : ") + category;
        shown.message = row->exceededMessage.value_or(QString());
        planned = exceeded;
        break;
    case PlanningVerdict::Warning:
        shown.heading = QStringLiteral("Warning : ") + category;
        shown.message = row->warningMessage.value_or(QString());
        planned = warning;
        break;
    }
    // The planned amount shown is the one of the level reached, not both.
    shown.planned = QStringLiteral("Amount planned for the current category : ") + planned.toDisplayText(separator);
    shown.realised = QStringLiteral("Amount realised for the current category : ") + total->toDisplayText(separator);
    return shown;
}

} // namespace expenses

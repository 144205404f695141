#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

namespace expenses {

enum class PlanningVerdict { None, Warning, Exceeded };

// The month's total against the category's planning. A planned amount of
// zero means nothing is planned. Above the exceeded amount only the exceeded
// message can be shown; the warning is looked at only up to it.
PlanningVerdict planningVerdict(budget::Money total, budget::Money warning, budget::Money exceeded);

// What the message window shows.
struct PlanningMessage {
    PlanningVerdict verdict = PlanningVerdict::None;
    QString heading;
    QString message;
    QString planned;
    QString realised;
};

// Sums the category's expenses from the first of today's month to today and
// gives the message to show, if any. A Null planning amount counts as zero
// (nothing planned). Throws budget::DbError when the budget refuses.
std::optional<PlanningMessage> planningMessage(const budget::Database& db, const QString& category, QDate today,
                                               QChar separator);

} // namespace expenses

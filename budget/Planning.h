#pragma once

#include "budget/Dates.h"
#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QString>

#include <optional>
#include <vector>

namespace budget {

// One category's monthly planning: its row of "Type de dépenses", keyed by
// the category's name.
struct PlanningRow {
    QString category;                       // "Type dépenses"
    std::optional<Money> warningAmount;     // MontAveMois
    std::optional<Money> exceededAmount;    // MontMaxMois
    std::optional<QString> warningMessage;  // MessAveMois
    std::optional<QString> exceededMessage; // MessMaxMois

    friend bool operator==(const PlanningRow&, const PlanningRow&) = default;
};

// Every category's planning, in the order the table gives them.
std::vector<PlanningRow> planningRows(const Database& db);

// Writes the two amounts and the two messages of the category named
// `row.category` (its name is the key and stays as it is), in one statement.
// False when no category has that name any more.
bool updatePlanning(const Database& db, const PlanningRow& row);

// Sets the two amounts of one category; false when it no longer exists.
bool setPlanningAmounts(const Database& db, const QString& category, std::optional<Money> warning,
                        std::optional<Money> exceeded);

struct PlanningTotals {
    Money warning;
    Money exceeded;
    friend bool operator==(const PlanningTotals&, const PlanningTotals&) = default;
};

// The sums of all warning and of all exceeded amounts; Null counts as zero.
PlanningTotals planningTotals(const Database& db);

// Rewrites the month's planning snapshot in Suivi: the month's rows (its
// name in any letter case) go, and every named category gets one row with
// its two amounts as they stand, Null kept. A category with an empty name
// cannot be recorded there and is left out. Runs no transaction of its own.
void writePlanningSnapshot(const Database& db, MonthYear month);

// The current amounts of every category that has a snapshot row in `month`
// take that row's amounts, Null included (of several rows, the latest
// written). Other categories keep theirs; rows of categories that no longer
// exist are ignored. Returns how many categories were written.
int copySnapshotToPlanning(const Database& db, MonthYear month);

// What each category spent in `month`: nullopt when it has no expense
// dated in it. In the table's order of the categories.
struct CategorySpending {
    QString category;
    std::optional<Money> total;
};
std::vector<CategorySpending> monthSpendingByCategory(const Database& db, MonthYear month);

// The months that hold a planning snapshot, newest first; month names that
// are not one of MonthNames (letter case aside) are left out.
std::vector<MonthYear> snapshotMonths(const Database& db);

// The months in which expenses are dated, newest first.
std::vector<MonthYear> expenseMonths(const Database& db);

// Gives the current month its follow-up rows when it has none yet: one row
// per category, exceeded amount 0, warning amount Null. The month's rows are
// found whatever the letter case of their month name.
void EnsureMonthFollowUp(Database& db, const QString& monthName, int year);

} // namespace budget

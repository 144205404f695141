#pragma once

#include "budget/Changes.h"
#include "budget/ExpenseSearch.h"
#include "budget/Money.h"
#include "budget/Sqlite.h"
#include "platform/Session.h"
#include "platform/Workspace.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace planning {

// The four months of the follow-up, entry 0 the newest.
using MonthWindow = std::array<budget::MonthYear, 4>;

// What the follow-up shows: a committed change of any of these discards it
// (its window closes) and brings its months back to the current month.
inline constexpr budget::Changes FollowUpChanges = budget::Change::Expenses | budget::Change::Income |
                                                   budget::Change::Snapshots | budget::Change::WholeBudget;

// The session's follow-up months back at the current month.
void resetMonthWindow(platform::Session& session);

// What one category planned and spent in one month.
struct FollowUpCell {
    bool hasSnapshot = false;               // the month's snapshot holds a row of the category
    std::optional<budget::Money> planned;   // that row's exceeded amount (Null kept)
    budget::Money realised;                 // the sum of the category's expenses of the month

    friend bool operator==(const FollowUpCell&, const FollowUpCell&) = default;
};

// One row of the follow-up: a category that has expenses, and its cells by
// entry of the month window (index 0 the newest month).
struct FollowUpRow {
    QString category;
    std::array<FollowUpCell, 4> months;
};

// The three totals of one month.
struct MonthTotals {
    budget::Money planned;  // every snapshot row of the month, categories without expenses included
    budget::Money realised; // every expense of the month
    budget::Money income;   // every income of the month

    friend bool operator==(const MonthTotals&, const MonthTotals&) = default;
};

// The categories of all expenses, in the budget's name order, each with its
// cells of the four months: one statement, so that a category's cells stay on
// its own row. Month conditions are date ranges on the stored dates.
std::vector<FollowUpRow> followUpRows(const budget::Database& db, const MonthWindow& months);

// One month's cells of given categories, read through one prepared statement.
class MonthCellReader {
public:
    MonthCellReader(const budget::Database& db, budget::MonthYear month);
    FollowUpCell read(const QString& category);

private:
    budget::Statement statement_;
    budget::MonthYear month_;
};

MonthTotals followUpTotals(const budget::Database& db, budget::MonthYear month);

// Whether the budget holds at least one expense.
bool hasExpenses(const budget::Database& db);

// "SEPTEMBER 1998".
QString monthCaption(budget::MonthYear month);

// The expenses behind a realised amount: those of the month, of one category
// when one is given, newest first.
budget::ExpenseQuery drillDownQuery(budget::MonthYear month, const std::optional<QString>& category);

// The month history of the follow-up's scroll bar, whose value is how many
// months back from today's window the window is: a step back remembers the
// base month it leaves, a step forward returns to the last one remembered.
class MonthSteps {
public:
    enum class Direction { None, Back, Forward };

    // The way towards `target` months back from today's window.
    Direction directionFor(int target) const;
    // The base month a step forward returns to; nothing when the history is empty.
    std::optional<budget::MonthYear> returnMonth() const;

    // Records a step done: `leftBase` is the base month a step back leaves.
    void steppedBack(budget::MonthYear leftBase);
    void steppedForward();

    // How many months back from today's window the window is.
    int depth() const { return int(history_.size()); }

private:
    std::vector<budget::MonthYear> history_;
};

// Texts of the window.
inline const QString FollowUpTitle = QStringLiteral("Monthly cumulative follow-up");
inline const QString NoExpenseForFollowUp =
    QStringLiteral("You must have at least 1 expense in your database to be able to make a follow-up.");
inline const QString NoExpenseInBudget =
    QStringLiteral("Impossible to make a follow-up because there is no expense in the database: ");
inline const QString FullFillMarker = QStringLiteral("******");
inline const QString StepMarker = QStringLiteral("*****");
// What could not be done, when a control's work fails.
inline const QString StepFailure = QStringLiteral("The follow-up could not move to another month.");
inline const QString DrillDownFailure = QStringLiteral("The expenses of that amount could not be listed.");

} // namespace planning

#pragma once

#include "budget/Dates.h"
#include "budget/ExpenseSearch.h"
#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the charts show, read from the budget: each view's amounts come from
// one grouped statement with every value bound. Names compare as the
// program compares them (letter case aside), whatever the fields declare,
// and each category is shown as it spells itself in "Type de dépenses".
namespace charts {

// Purchase dates, both ends included.
struct DateRange {
    QDate from;
    QDate to;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

enum class Period { ThisMonth, LastMonth, ThisYear, LastTwelveMonths, Chosen };

// The dates of a period seen from `today`: whole months, whole years; a
// chosen range in the order of its dates.
DateRange periodRange(Period period, QDate today, DateRange chosen = {});

struct CategoryAmount {
    QString category;
    budget::Money amount;
    bool withoutCategory = false; // the expenses without a category
};

inline const QString NoCategoryLabel = QStringLiteral("No category");

// The sums spent in each category over `range`, the largest first (equal
// sums in reading order of the names). The expenses without a category
// (which only another tool can store) are summed apart, as "No category".
std::vector<CategoryAmount> spendingByCategory(const budget::Database& db, DateRange range);

// One bar of the spending chart: a category, or "Other" for every category
// after the largest ones.
struct CategoryBar {
    QString label;
    budget::Money amount;
    QStringList categories; // the categories behind the bar
    bool isOther = false;
    bool withoutCategory = false; // the expenses without a category are behind it too
};

inline const QString OtherLabel = QStringLiteral("Other");
inline constexpr int TopCategories = 12;

// The largest `top` categories, then "Other" holding the rest when there
// is a rest; the bars add up to the sum of all.
std::vector<CategoryBar> topCategories(const std::vector<CategoryAmount>& amounts, int top = TopCategories);

// A bar's share of `total` as "12.5%" with the program's decimal separator;
// empty when the total is not above zero.
QString shareText(budget::Money amount, budget::Money total, QChar decimalSeparator);

// The twelve months ending with `today`'s, or those of `year`, oldest first.
std::vector<budget::MonthYear> lastTwelveMonths(QDate today);
std::vector<budget::MonthYear> monthsOfYear(int year);

// What one month planned (its snapshot) and spent, for all categories or
// one. For all, the planned amount is the sum of the month's snapshot rows
// (zero without any); for one category, the exceeded amount of its first
// row in the month's snapshot, as the follow-up reads it, nothing when the
// snapshot has none.
struct PlannedMonth {
    budget::MonthYear month;
    std::optional<budget::Money> planned;
    budget::Money realised;
};

// `months` are consecutive, oldest first.
std::vector<PlannedMonth> plannedAgainstRealised(const budget::Database& db,
                                                 const std::vector<budget::MonthYear>& months,
                                                 const std::optional<QString>& category);

struct CashMonth {
    budget::MonthYear month;
    budget::Money income;
    budget::Money expenses;
    budget::Money difference() const { return income - expenses; }
};

std::vector<CashMonth> incomeAgainstExpenses(const budget::Database& db,
                                             const std::vector<budget::MonthYear>& months);

// The categories of "Type de dépenses", each name once, in reading order.
QStringList categoryNames(const budget::Database& db);
// The years that hold an expense or an income, newest first; `today`'s
// year always among them.
QList<int> yearsWithEntries(const budget::Database& db, QDate today);

// The expenses behind a bar: those of the categories over the range, and
// those of a month (of one category when one is given), newest first.
budget::ExpenseQuery expensesOf(DateRange range, const QStringList& categories, bool withoutCategory = false);
budget::ExpenseQuery expensesOf(budget::MonthYear month, const std::optional<QString>& category);

// "Jan 2026": a month's short caption in the charts.
QString monthLabel(budget::MonthYear month);

} // namespace charts

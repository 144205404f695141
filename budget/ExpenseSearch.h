#pragma once

#include "budget/Dates.h"
#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace budget {

// The field that orders found expenses.
enum class ResultOrder { Amount, Category, City, Description, Mode, PurchaseDate, Store };

struct AmountRange {
    Money lowest;
    Money highest;
};

// What an expense search asks for. Every criterion left empty restricts
// nothing; keywords are plain text found anywhere in their field, letter
// case ignored; names compare as the budget compares them.
struct ExpenseQuery {
    std::optional<QDate> from; // purchase dates, both ends included
    std::optional<QDate> to;
    std::optional<AmountRange> amounts; // both ends included
    QString descriptionKeyword;
    QString storeKeyword;
    QString cityKeyword;
    QStringList categories;
    // The expenses without a category (Null, which only another tool
    // stores) besides those of `categories`; alone when that list is empty.
    bool withoutCategory = false;
    QStringList modes;
    ResultOrder order = ResultOrder::PurchaseDate;
    bool ascending = false;
};

// The amounts found: smallest, largest, sum and count.
struct SearchStatistics {
    Money minimum;
    Money maximum;
    Money total;
    qint64 count = 0;

    // The sum divided by the count, rounded to the cent (halves away from zero);
    // zero when nothing was found.
    Money average() const;
};

// The found expenses by rowid, in the query's order (texts in reading order,
// see readingKey; equal values in rowid order, the same direction), with
// their statistics: one pass of one statement.
struct SearchResult {
    std::vector<qint64> rowids;
    SearchStatistics statistics;
};

SearchResult runExpenseSearch(const Database& db, const ExpenseQuery& query);

// The statistics of the expenses the query finds, without the rows; a Null
// amount counts as zero, as in the search.
SearchStatistics searchStatistics(const Database& db, const ExpenseQuery& query);

// The distinct categories and payment modes of the expenses that meet the
// query's dates, amounts and keywords (its own lists of names aside), Null
// left out, each name once as the budget compares names, in no set order.
struct NamesFound {
    QStringList categories;
    QStringList modes;
};
NamesFound namesFound(const Database& db, const ExpenseQuery& query);

// The sums spent in each category of `categories` with each payment mode of
// `modes`, under the query's dates, amounts and keywords (its own lists of
// names aside): totals[c][m], zero where nothing was spent. Names compare as
// the budget compares them. One grouped statement, every value bound.
std::vector<std::vector<Money>> totalsByCategoryAndMode(const Database& db, const ExpenseQuery& query,
                                                        const QStringList& categories, const QStringList& modes);

// One stored expense with its rowid.
struct FoundExpense {
    qint64 rowid = 0;
    QString category;
    QDate purchaseDate; // invalid when the row has none
    Money amount;
    QString mode;
    std::optional<QString> description;
    std::optional<QString> store;
    std::optional<QString> city;
};

// The expenses `query` finds, whole, in runExpenseSearch's order, read
// through one statement and handed to `take` as they are read: nothing is
// kept but, in date order, one run of equal dates (put in rowid order in
// memory, as the search does). `take` returns false to stop the reading.
void readFoundExpenses(const Database& db, const ExpenseQuery& query,
                       const std::function<bool(const FoundExpense&)>& take);

// Reads expenses by rowid through one prepared statement.
class ExpenseReader {
public:
    explicit ExpenseReader(const Database& db);
    // Nothing when no expense has that rowid (any more).
    std::optional<FoundExpense> read(qint64 rowid);

private:
    Statement statement_;
};

// A rename keeps the name's own row (category or payment mode) under its new
// name; a merge drops it, because another of the new name exists already.
enum class RenameOutcome { Renamed, Merged };

// Renames a category in the expenses, the follow-up rows and its own row, or
// merges it into the existing category of the new name; one transaction.
// Names compare without regard to letter case, whatever the file declares: a
// new name that differs from the old one only in letter case is a rename; a
// name that exists already (as a category, or in expenses) is written as it
// is spelt there, never as typed. After a merge each month's follow-up holds
// one row of the category: the rows of a month add their amounts, and the
// row of `currentMonth`, when given and present, is taken again from the
// category's planning.
RenameOutcome renameCategory(Database& db, const QString& oldName, const QString& newName,
                             std::optional<MonthYear> currentMonth = std::nullopt);
// The same for a payment mode: the expenses, the categories' last modes and
// its own row.
RenameOutcome renameMode(Database& db, const QString& oldName, const QString& newName);

} // namespace budget

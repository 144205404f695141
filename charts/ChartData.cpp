/*
 * Reads the charts' amounts from a budget and shapes them for the views: spending per category
 * over a date range, planned against realised per month, and income against expenses per month. It
 * also reads the lists of categories and years that fill the window's choices. Each reader
 * prepares one statement, binds its dates and names, and folds the rows into a result laid out in
 * advance, so a month without rows still appears, at zero or with no planned amount. Names compare
 * under the program's collation whatever the columns declare. topCategories, shareText and the
 * month helpers work on the readers' results without touching the database.
 */
#include "charts/ChartData.h"

#include "budget/Schema.h"
#include "budget/TextFunctions.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

using budget::MonthYear;
using budget::Money;

// Every range the readers bind starts on such a first day, or on the day after a month's end.
QDate firstDay(MonthYear month) { return QDate(month.year, month.month, 1); }

// A collation cannot be bound as a parameter, so its name is spliced into the statements' text
// wherever names compare.
QString collation() { return QString::fromLatin1(budget::NameCollation); }

// Whether the expenses' category index orders the names as the program
// compares them (the program's own budgets): then it serves the names'
// comparisons.
bool hasNameOrderedCategoryIndex(const budget::Database& db)
{
    budget::Statement statement = db.prepare(QStringLiteral(
        "SELECT 1 FROM pragma_index_list('Dépenses') AS list, pragma_index_xinfo(list.name) AS info "
        "WHERE info.seqno = 0 AND info.name = 'Catégorie' AND info.coll = ?1 AND list.partial = 0"));
    statement.bind(1, collation());
    return statement.next();
}

// "2026-03": the month of a stored date.
QString monthKey(MonthYear month) { return firstDay(month).toString(QStringLiteral("yyyy-MM")); }

} // namespace

// Months are counted from the first of today's month, so each range starts on a first and ends on
// the eve of one. Example: today 2026-03-15 gives ThisMonth 2026-03-01 to 2026-03-31, LastMonth
// 2026-02-01 to 2026-02-28, and LastTwelveMonths 2025-04-01 to 2026-03-31.
DateRange periodRange(Period period, QDate today, DateRange chosen)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
    case Period::ThisMonth:
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case Period::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case Period::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Period::LastTwelveMonths:
        return {monthStart.addMonths(-11), monthStart.addMonths(1).addDays(-1)};
    case Period::Chosen:
        break;
    }
    // A chosen range given backwards is swapped; a range with an invalid end is returned as it
    // came.
    if (chosen.from.isValid() && chosen.to.isValid() && chosen.to < chosen.from)
        std::swap(chosen.from, chosen.to);
    return chosen;
}

std::vector<CategoryAmount> spendingByCategory(const budget::Database& db, DateRange range)
{
    // Each group is shown as its own category spells it in "Type de dépenses".
    const QString spelling = QStringLiteral("coalesce((SELECT t.\"Type dépenses\" FROM \"Type de dépenses\" AS t "
                                            "WHERE t.\"Type dépenses\" = %2 COLLATE %1 ORDER BY t.rowid LIMIT 1), %2)");
    QString sql;
    if (hasNameOrderedCategoryIndex(db)) {
        // The program's own budgets: the distinct names, letter case aside,
        // leap through the category index, one seek each, and each sums its
        // dates' range within the same index, which carries the amounts.
        sql = QStringLiteral("WITH RECURSIVE names(name) AS ("
                             "SELECT (SELECT min(\"Catégorie\" COLLATE %1) FROM \"Dépenses\") "
                             "UNION ALL SELECT (SELECT min(d.\"Catégorie\" COLLATE %1) FROM \"Dépenses\" AS d "
                             "WHERE d.\"Catégorie\" > names.name COLLATE %1) FROM names WHERE names.name IS NOT NULL) "
                             "SELECT %3, g.total FROM (SELECT names.name AS name, (SELECT sum(d.Montant) "
                             "FROM \"Dépenses\" AS d WHERE d.\"Catégorie\" = names.name COLLATE %1 "
                             "AND d.DateAchat >= ?1 AND d.DateAchat <= ?2) AS total FROM names "
                             "WHERE names.name IS NOT NULL) AS g WHERE g.total IS NOT NULL "
                             "UNION ALL SELECT NULL, total FROM (SELECT sum(Montant) AS total FROM \"Dépenses\" "
                             "WHERE \"Catégorie\" IS NULL AND DateAchat >= ?1 AND DateAchat <= ?2) "
                             "WHERE total IS NOT NULL");
    } else {
        // Other budgets: the range's expenses through the dates' index,
        // grouped by their stored bytes first, cheaply; those few groups are
        // then joined as the program compares names (Null, no category,
        // a group of its own).
        sql = QStringLiteral("SELECT %3, g.total FROM (SELECT min(b.name COLLATE %1) AS name, sum(b.total) AS total "
                             "FROM (SELECT \"Catégorie\" AS name, coalesce(sum(Montant), 0) AS total "
                             "FROM \"Dépenses\" WHERE DateAchat >= ?1 AND DateAchat <= ?2 "
                             "GROUP BY \"Catégorie\" COLLATE BINARY) AS b GROUP BY b.name COLLATE %1) AS g");
    }
    // The collation fills %1 first. The %3 marker is then replaced, as plain text, with the
    // spelling subquery built for g.name. That subquery falls back to the group's own name when no
    // category row matches it.
    budget::Statement statement = db.prepare(
        sql.arg(collation()).replace(QStringLiteral("%3"), spelling.arg(collation(), QStringLiteral("g.name"))));
    // ?1 and ?2 are the range's ends, both included by the statements' >= and <=.
    statement.bindAll(range.from, range.to);
    std::vector<CategoryAmount> amounts;
    std::vector<QByteArray> keys;
    while (statement.next()) {
        // A null name can only come from the expenses without a category, which both statements
        // sum into one row.
        if (statement.isNull(0))
            amounts.push_back({NoCategoryLabel, statement.money(1), true});
        else
            amounts.push_back({statement.text(0), statement.money(1)});
    }
    // An index vector is sorted instead of the amounts, so each name's reading key is computed
    // once. Larger amounts come first, and equal amounts follow the keys. Example: A 50, B 80 and
    // C 50 give B first, then A and C in key order.
    std::vector<std::size_t> order(amounts.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        keys.push_back(budget::readingKey(amounts[i].category));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (amounts[a].amount != amounts[b].amount)
            return amounts[a].amount > amounts[b].amount;
        return keys[a] < keys[b];
    });
    std::vector<CategoryAmount> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order)
        sorted.push_back(amounts[i]);
    return sorted;
}

// Amounts from position `top` onwards fold into one Other bar, which comes last and only when
// something fell into it. Example: with top 12 and 15 amounts, there are 12 bars plus Other,
// summing the last three. A top of zero or less puts every amount into Other. An uncategorised
// amount has no name in a bar's list; its flag carries it instead.
std::vector<CategoryBar> topCategories(const std::vector<CategoryAmount>& amounts, int top)
{
    std::vector<CategoryBar> bars;
    CategoryBar other{OtherLabel, Money(), {}, true};
    bool othersHoldAny = false;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const CategoryAmount& amount = amounts[i];
        const QStringList categories = amount.withoutCategory ? QStringList() : QStringList{amount.category};
        if (int(i) < top) {
            bars.push_back({amount.category, amount.amount, categories, false, amount.withoutCategory});
        } else {
            othersHoldAny = true;
            other.amount += amount.amount;
            other.categories << categories;
            other.withoutCategory = other.withoutCategory || amount.withoutCategory;
        }
    }
    if (othersHoldAny)
        bars.push_back(std::move(other));
    return bars;
}

// A total of zero or less gives no share, which also keeps the division below from dividing by
// zero.
QString shareText(Money amount, Money total, QChar decimalSeparator)
{
    if (total <= Money())
        return {};
    // Tenths of a percent, halves away from zero.
    const qint64 tenths = std::llround(static_cast<long double>(amount.units()) * 1000 / total.units());
    // The product is taken in long double so that units times 1000 cannot overflow a qint64.
    // Example: 125 of 1000 units gives 125 tenths, "12.5%"; 1 of 3 gives 333.3, rounded to 333,
    // "33.3%".
    const qint64 whole = tenths / 10, tenth = std::abs(tenths % 10);
    // For a share between -1% and 0%, whole is 0 and would drop the sign (-4 tenths would read
    // "0.4%"), so the sign is written apart. Below that, whole already carries it.
    const QString sign = tenths < 0 && whole == 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + decimalSeparator + QString::number(tenth) + QLatin1Char('%');
}

// Example: today 2026-03-10 gives April 2025 through March 2026, in that order.
std::vector<MonthYear> lastTwelveMonths(QDate today)
{
    std::vector<MonthYear> months;
    const QDate start = QDate(today.year(), today.month(), 1).addMonths(-11);
    for (int k = 0; k < 12; ++k) {
        const QDate day = start.addMonths(k);
        months.push_back({day.month(), day.year()});
    }
    return months;
}

std::vector<MonthYear> monthsOfYear(int year)
{
    std::vector<MonthYear> months;
    for (int month = 1; month <= 12; ++month)
        months.push_back({month, year});
    return months;
}

std::vector<PlannedMonth> plannedAgainstRealised(const budget::Database& db, const std::vector<MonthYear>& months,
                                                 const std::optional<QString>& category)
{
    std::vector<PlannedMonth> result;
    if (months.empty())
        return result;
    // Maps each month's "yyyy-MM" key to its place in the result, so rows are matched in any order
    // and rows of months outside the list are dropped.
    QHash<QString, std::size_t> index;
    for (const MonthYear month : months) {
        index.insert(monthKey(month), result.size());
        // With all categories, a month's plan starts at zero; for one category it starts empty, so
        // a month whose snapshot lacks the category shows no plan.
        result.push_back({month, category ? std::nullopt : std::optional<Money>(Money()), Money()});
    }
    // One statement: the realised sums by month, then the snapshots' rows
    // by month; for one category its first row of the month (the row of the
    // smallest rowid, whose amount SQLite gives beside min()), for all the
    // sum of the month's rows.
    // With a category, its condition comes first so that the category
    // index (led by the name, then the date) answers it.
    const QString expenses = category ? QStringLiteral("\"Catégorie\" = ?5 COLLATE %1 AND DateAchat >= ?1 AND DateAchat < ?2")
                                      : QStringLiteral("DateAchat >= ?1 AND DateAchat < ?2");
    const QString planned = category ? QStringLiteral("MontMaxMois, min(rowid) FROM Suivi WHERE \"Type dépenses\" = ?5 "
                                                      "COLLATE %1 AND")
                                     : QStringLiteral("coalesce(sum(MontMaxMois), 0), 1 FROM Suivi WHERE");
    // Tag 0 rows sum expenses by the first seven characters of the stored date. Tag 1 rows read
    // the snapshots keyed by year and upper-cased month name, grouping month spellings letter case
    // aside.
    QString sql = QStringLiteral("SELECT 0, substr(DateAchat, 1, 7), coalesce(sum(Montant), 0), 1 FROM \"Dépenses\" "
                                 "WHERE ") +
                  expenses + QStringLiteral(" GROUP BY 2 UNION ALL SELECT 1, \"Année\" || '-' || upper(Mois), ") +
                  planned +
                  QStringLiteral(" \"Année\" >= ?3 AND \"Année\" <= ?4 GROUP BY \"Année\", Mois COLLATE NOCASE");
    // Only the category texts hold %1.
    if (category)
        sql = sql.arg(collation());
    budget::Statement statement = db.prepare(sql);
    // The expenses' end, ?2, is the first day after the last month, and that end is excluded. The
    // snapshots are bounded by year, ?3 and ?4. Example: April 2025 to March 2026 binds
    // 2025-04-01, 2026-04-01, 2025 and 2026; the other snapshot months of 2025 and 2026 fall out
    // at the index lookup.
    statement.bindAll(firstDay(months.front()), firstDay(months.back()).addMonths(1), months.front().year,
                      months.back().year);
    if (category)
        statement.bind(5, *category);
    while (statement.next()) {
        if (statement.integer(0) == 0) {
            const auto found = index.constFind(statement.text(1));
            if (found != index.constEnd())
                result[*found].realised = statement.money(2);
            continue;
        }
        const QString key = statement.text(1);
        // The key is split at its first '-'. A month name that MonthNumber answers 0 for is
        // skipped, and the month is rebuilt as a "yyyy-MM" key to find its place.
        const int separator = int(key.indexOf(QLatin1Char('-')));
        const int month = budget::MonthNumber(key.mid(separator + 1));
        if (month == 0)
            continue;
        const auto found = index.constFind(monthKey({month, key.left(separator).toInt()}));
        if (found == index.constEnd())
            continue;
        // For all categories the coalesce already turns an empty sum into zero. A null here is one
        // category's row without an amount, which leaves the month with no plan.
        if (statement.isNull(2))
            result[*found].planned = category ? std::nullopt : std::optional<Money>(Money());
        else
            result[*found].planned = statement.money(2);
    }
    return result;
}

std::vector<CashMonth> incomeAgainstExpenses(const budget::Database& db, const std::vector<MonthYear>& months)
{
    std::vector<CashMonth> result;
    if (months.empty())
        return result;
    // Each month starts at zero income and zero expenses, so a month without any entries still
    // gets a column.
    QHash<QString, std::size_t> index;
    for (const MonthYear month : months) {
        index.insert(monthKey(month), result.size());
        result.push_back({month, Money(), Money()});
    }
    budget::Statement statement = db.prepare(QStringLiteral(
        "SELECT 0, substr(DateAchat, 1, 7), coalesce(sum(Montant), 0) FROM \"Dépenses\" "
        "WHERE DateAchat >= ?1 AND DateAchat < ?2 GROUP BY 2 "
        "UNION ALL SELECT 1, substr(DateRevenus, 1, 7), coalesce(sum(Montant), 0) FROM Revenus "
        "WHERE DateRevenus >= ?1 AND DateRevenus < ?2 GROUP BY 2"));
    statement.bindAll(firstDay(months.front()), firstDay(months.back()).addMonths(1));
    while (statement.next()) {
        // Tag 0 rows are expenses and tag 1 rows are incomes. Each is keyed by the "yyyy-MM"
        // prefix of its date, with the same half-open range as the planned chart.
        const auto found = index.constFind(statement.text(1));
        if (found == index.constEnd())
            continue;
        (statement.integer(0) == 0 ? result[*found].expenses : result[*found].income) = statement.money(2);
    }
    return result;
}

QStringList categoryNames(const budget::Database& db)
{
    // Grouping under the collation keeps one name per spelling family. The bare column beside
    // min(rowid) takes the spelling of its first row. Nulls are left out.
    budget::Statement statement = db.prepare(
        QStringLiteral("SELECT \"Type dépenses\", min(rowid) FROM \"Type de dépenses\" "
                       "WHERE \"Type dépenses\" IS NOT NULL GROUP BY \"Type dépenses\" COLLATE %1")
            .arg(collation()));
    QStringList names;
    while (statement.next())
        names << statement.text(0);
    // Groups come out in collation order, so they are sorted again for reading.
    budget::sortForReading(names);
    return names;
}

QList<int> yearsWithEntries(const budget::Database& db, QDate today)
{
    budget::Statement statement = db.prepare(QStringLiteral(
        "SELECT (SELECT substr(min(DateAchat), 1, 4) FROM \"Dépenses\"), "
        "(SELECT substr(min(DateRevenus), 1, 4) FROM Revenus), "
        "(SELECT substr(max(DateAchat), 1, 4) FROM \"Dépenses\"), "
        "(SELECT substr(max(DateRevenus), 1, 4) FROM Revenus)"));
    // Both ends start at today's year, so empty tables give just that year. Example: entries from
    // 2019 to 2024 with today in 2026 give 2026 down to 2019, empty years between included.
    int first = today.year(), last = today.year();
    if (statement.next()) {
        for (int column = 0; column < 4; ++column) {
            if (statement.isNull(column))
                continue;
            const int year = statement.text(column).toInt();
            // A year text that does not read as a positive number is ignored.
            if (year > 0) {
                first = std::min(first, year);
                last = std::max(last, year);
            }
        }
    }
    QList<int> years;
    for (int year = last; year >= first; --year)
        years << year;
    return years;
}

budget::ExpenseQuery expensesOf(DateRange range, const QStringList& categories, bool withoutCategory)
{
    budget::ExpenseQuery query;
    query.from = range.from;
    query.to = range.to;
    query.categories = categories;
    query.withoutCategory = withoutCategory;
    query.order = budget::ResultOrder::PurchaseDate;
    query.ascending = false;
    return query;
}

// The month runs from its first to its last day, both included. Without a category, the list of
// categories is empty.
budget::ExpenseQuery expensesOf(MonthYear month, const std::optional<QString>& category)
{
    const DateRange range{firstDay(month), firstDay(month).addMonths(1).addDays(-1)};
    return expensesOf(range, category ? QStringList{*category} : QStringList());
}

QString monthLabel(MonthYear month)
{
    const QString name = budget::monthName(month.month);
    // Keeps the name's first letter as given, lower-cases the next two, and drops the rest.
    // Example: a name spelled MARCH with 2026 gives "Mar 2026".
    return name.left(1) + name.mid(1, 2).toLower() + QLatin1Char(' ') + QString::number(month.year);
}

} // namespace charts

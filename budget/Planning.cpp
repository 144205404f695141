/*
 * Reads and writes a budget's monthly planning: the per-category warning and exceeded amounts and
 * messages in "Type de dépenses", their per-month snapshots in Suivi keyed by year and month name,
 * and month sums of expenses. Snapshots go both ways: writePlanningSnapshot copies the current
 * amounts into a month, copySnapshotToPlanning copies a month's back. Month lists come newest
 * first, from snapshots or from expense dates, the latter walked down the date index when the
 * budget has one.
 */
#include "budget/Planning.h"

#include "budget/Dates.h"
#include "budget/Expenses.h"
#include "budget/Schema.h"
#include "budget/UndoJournal.h"

#include <algorithm>
#include <set>

namespace budget {

namespace {

Statement& bindAmount(Statement& statement, int index, const std::optional<Money>& amount)
{
    return amount ? statement.bind(index, *amount) : statement.bindNull(index);
}

// First and one-past-last day of a month, as the stored dates compare.
QDate firstDay(MonthYear month) { return QDate(month.year, month.month, 1); }
// addMonths carries December into January of the next year, so the exclusive bound stays right.
QDate nextMonth(MonthYear month) { return firstDay(month).addMonths(1); }

// Pairs hold the year first so the set sorts chronologically; walking it backwards gives the
// newest month first.
std::vector<MonthYear> newestFirst(const std::set<std::pair<int, int>>& yearMonths)
{
    std::vector<MonthYear> months;
    for (auto it = yearMonths.rbegin(); it != yearMonths.rend(); ++it)
        months.push_back(MonthYear{it->second, it->first});
    return months;
}

// "YYYY-MM" of a stored date, when it names a real month.
std::optional<std::pair<int, int>> yearMonthOf(const QString& prefix)
{
    // Only a seven-character prefix with a dash fifth and a month from 1 to 12 counts.
    if (prefix.size() != 7 || prefix[4] != QLatin1Char('-'))
        return std::nullopt;
    bool yearOk = false;
    bool monthOk = false;
    const int year = prefix.left(4).toInt(&yearOk);
    const int month = prefix.mid(5, 2).toInt(&monthOk);
    if (!yearOk || !monthOk || year < 1 || month < 1 || month > 12)
        return std::nullopt;
    return std::pair{year, month};
}

} // namespace

std::vector<PlanningRow> planningRows(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral(
        "SELECT \"Type dépenses\", MontAveMois, MontMaxMois, MessAveMois, MessMaxMois FROM \"Type de dépenses\""));
    std::vector<PlanningRow> rows;
    while (statement.next())
        rows.push_back(PlanningRow{statement.text(0), statement.optionalMoney(1), statement.optionalMoney(2),
                                   statement.optionalText(3), statement.optionalText(4)});
    return rows;
}

bool updatePlanning(const Database& db, const PlanningRow& row)
{
    Statement statement = db.prepare(QStringLiteral(
        "UPDATE \"Type de dépenses\" SET MontAveMois = ?1, MontMaxMois = ?2, MessAveMois = ?3, MessMaxMois = ?4 "
        "WHERE \"Type dépenses\" = ?5"));
    bindAmount(statement, 1, row.warningAmount);
    bindAmount(statement, 2, row.exceededAmount);
    statement.bind(3, row.warningMessage).bind(4, row.exceededMessage).bind(5, row.category);
    statement.run();
    // changes() counts the rows this update touched, so false means no category has that name.
    return db.changes() > 0;
}

bool setPlanningAmounts(const Database& db, const QString& category, std::optional<Money> warning,
                        std::optional<Money> exceeded)
{
    Statement statement = db.prepare(QStringLiteral(
        "UPDATE \"Type de dépenses\" SET MontAveMois = ?1, MontMaxMois = ?2 WHERE \"Type dépenses\" = ?3"));
    bindAmount(statement, 1, warning);
    bindAmount(statement, 2, exceeded);
    statement.bind(3, category);
    statement.run();
    return db.changes() > 0;
}

PlanningTotals planningTotals(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral(
        "SELECT coalesce(sum(MontAveMois), 0), coalesce(sum(MontMaxMois), 0) FROM \"Type de dépenses\""));
    // An aggregate always yields one row, and coalesce turns the sums of an empty table into
    // zeros.
    statement.next();
    return {statement.money(0), statement.money(1)};
}

void writePlanningSnapshot(const Database& db, MonthYear month)
{
    const QString name = monthName(month.month);
    // An unknown month number throws before any row is deleted.
    if (name.isEmpty())
        throw DbError(QStringLiteral("There is no month number %1.").arg(month.month));
    // Deleting first replaces the month's snapshot instead of adding to it; the name compares
    // letter case aside, so rows stored with other case go too.
    db.prepare(QStringLiteral("DELETE FROM Suivi WHERE \"Année\" = ?1 AND Mois = ?2 COLLATE NOCASE"))
        .bindAll(month.year, name)
        .run();
    // Categories with an empty name get no snapshot row.
    db.prepare(QStringLiteral("INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) "
                              "SELECT \"Type dépenses\", ?1, ?2, MontAveMois, MontMaxMois FROM \"Type de dépenses\" "
                              "WHERE \"Type dépenses\" <> ''"))
        .bindAll(month.year, name)
        .run();
}

int copySnapshotToPlanning(const Database& db, MonthYear month)
{
    const QString name = monthName(month.month);
    if (name.isEmpty())
        return 0;
    // The snapshot row of a category, letter case aside whatever the fields declare.
    const QString ofCategory =
        QStringLiteral("FROM Suivi AS s WHERE s.\"Type dépenses\" = \"Type de dépenses\".\"Type dépenses\" COLLATE %1 "
                       "AND s.\"Année\" = ?1 AND s.Mois = ?2 COLLATE NOCASE")
            .arg(QString::fromLatin1(NameCollation));
    // WHERE EXISTS leaves categories with no snapshot row untouched; without it their amounts
    // would become NULL. Among repeated snapshot rows the highest rowid wins.
    db.prepare(QStringLiteral("UPDATE \"Type de dépenses\" SET (MontAveMois, MontMaxMois) = "
                              "(SELECT s.MontAveMois, s.MontMaxMois %1 ORDER BY s.rowid DESC LIMIT 1) "
                              "WHERE EXISTS (SELECT 1 %1)")
                   .arg(ofCategory))
        .bindAll(month.year, name)
        .run();
    return db.changes();
}

std::vector<CategorySpending> monthSpendingByCategory(const Database& db, MonthYear month)
{
    // A date range on the stored date: the category and date index answers
    // each sum from the index alone. Names compare letter case aside,
    // whatever the fields declare.
    Statement statement = db.prepare(
        QStringLiteral("SELECT t.\"Type dépenses\", (SELECT sum(d.Montant) FROM \"Dépenses\" AS d "
                       "WHERE d.\"Catégorie\" = t.\"Type dépenses\" COLLATE %1 AND d.DateAchat >= ?1 "
                       "AND d.DateAchat < ?2) FROM \"Type de dépenses\" AS t")
            .arg(QString::fromLatin1(NameCollation)));
    // The range is half-open, from the month's first day up to the next month's; a category with
    // no expense in it gets a NULL sum, read as no amount.
    statement.bindAll(firstDay(month), nextMonth(month));
    std::vector<CategorySpending> spending;
    while (statement.next())
        spending.push_back(CategorySpending{statement.text(0), statement.optionalMoney(1)});
    return spending;
}

std::vector<MonthYear> snapshotMonths(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral(
        "SELECT DISTINCT Mois, \"Année\" FROM Suivi WHERE Mois IS NOT NULL AND \"Année\" IS NOT NULL"));
    std::set<std::pair<int, int>> months;
    while (statement.next()) {
        // Only a positive number from MonthNumber keeps a row; the set merges repeats of one year
        // and month.
        const int month = MonthNumber(statement.text(0));
        if (month > 0)
            months.insert({int(statement.integer(1)), month});
    }
    return newestFirst(months);
}

std::vector<MonthYear> expenseMonths(const Database& db)
{
    std::set<std::pair<int, int>> months;
    // Without the index each seek below would scan the table, so one scan of all month prefixes is
    // used instead.
    if (!purchaseDateIndexed(db)) {
        // A budget made elsewhere without the date index: one pass.
        Statement statement = db.prepare(QStringLiteral(
            "SELECT DISTINCT substr(DateAchat, 1, 7) FROM \"Dépenses\" WHERE DateAchat IS NOT NULL"));
        while (statement.next())
            if (const auto yearMonth = yearMonthOf(statement.text(0)))
                months.insert(*yearMonth);
        return newestFirst(months);
    }
    // From the latest date down, one index seek per month: the latest date
    // before the month just found starts the next month.
    Statement latest = db.prepare(QStringLiteral("SELECT max(DateAchat) FROM \"Dépenses\""));
    Statement before = db.prepare(QStringLiteral("SELECT max(DateAchat) FROM \"Dépenses\" WHERE DateAchat < ?1"));
    Statement* step = &latest;
    QString bound;
    // Each pass takes the largest date below the last prefix: every date of a month sorts at or
    // after its "YYYY-MM" prefix, so the answer lies in an earlier month. Text dates in n months
    // cost n + 1 seeks.
    for (;;) {
        // No row or a NULL maximum means no earlier date remains.
        if (!step->next() || step->isNull(0))
            break;
        const QString prefix = step->text(0).left(7);
        // Dates stored as other than text do not shrink the bound: stop there.
        if (step == &before && prefix >= bound)
            break;
        // A prefix that is no real month still becomes the bound, so the walk continues below it.
        if (const auto yearMonth = yearMonthOf(prefix))
            months.insert(*yearMonth);
        bound = prefix;
        // The statement was already stepped, so it is reset before being bound and run again.
        before.reset();
        before.bind(1, bound);
        step = &before;
    }
    return newestFirst(months);
}

void EnsureMonthFollowUp(Database& db, const QString& monthName, int year)
{
    // Month names are ASCII: NOCASE compares them without regard to letter case.
    Statement existing = db.prepare(
        QStringLiteral("SELECT 1 FROM Suivi WHERE \"Année\" = ?1 AND Mois = ?2 COLLATE NOCASE LIMIT 1"));
    existing.bindAll(year, monthName);
    // Only a month with no snapshot row at all is created; an existing one is left as it is.
    if (existing.next())
        return;
    // New rows start with no warning amount and an exceeded amount of zero, unlike
    // writePlanningSnapshot, which copies the current amounts.
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) "
        "SELECT DISTINCT \"Type dépenses\", ?1, ?2, NULL, 0 FROM \"Type de dépenses\""));
    insert.bindAll(year, monthName);
    // Declared after the existence check, so it is made only when rows are about to be inserted,
    // and lives until the function returns.
    const UnrecordedChanges upkeep(db);
    insert.run();
}

} // namespace budget

#include "planning/FollowUpLogic.h"

#include "budget/Dates.h"
#include "budget/Schema.h"
#include "platform/Services.h"

namespace planning {

namespace {

using budget::MonthYear;

QDate firstDay(MonthYear month) { return QDate(month.year, month.month, 1); }
QDate nextMonthStart(MonthYear month) { return firstDay(month).addMonths(1); }

// A category's cells of one month, for the category named by the
// expression `category`: the sum of its expenses dated from parameter
// `from` up to (not including) parameter `from + 1`, whether the snapshot
// of the year `from + 2` and month name `from + 3` has its row, and that
// (first) row's exceeded amount. Each reads an index: category and date for
// the sum, year and month for the snapshot. Names compare as the program
// compares them (letter case aside), whatever the fields declare.
QString cellColumns(const QString& category, int from)
{
    const QString sameName = category + QStringLiteral(" COLLATE ") + QString::fromLatin1(budget::NameCollation);
    const QString snapshot = QStringLiteral("FROM Suivi AS s WHERE s.\"Type dépenses\" = %1 AND s.\"Année\" = ?%2 "
                                            "AND s.Mois = ?%3 COLLATE NOCASE")
                                 .arg(sameName)
                                 .arg(from + 2)
                                 .arg(from + 3);
    return QStringLiteral("(SELECT sum(d.Montant) FROM \"Dépenses\" AS d WHERE d.\"Catégorie\" = %1 "
                          "AND d.DateAchat >= ?%2 AND d.DateAchat < ?%3), "
                          "EXISTS (SELECT 1 %4), (SELECT s.MontMaxMois %4 ORDER BY s.rowid LIMIT 1)")
        .arg(sameName)
        .arg(from)
        .arg(from + 1)
        .arg(snapshot);
}

void bindMonth(budget::Statement& statement, int from, MonthYear month)
{
    statement.bind(from, firstDay(month))
        .bind(from + 1, nextMonthStart(month))
        .bind(from + 2, month.year)
        .bind(from + 3, budget::monthName(month.month));
}

FollowUpCell readCell(const budget::Statement& statement, int column)
{
    return FollowUpCell{statement.integer(column + 1) != 0, statement.optionalMoney(column + 2),
                        statement.optionalMoney(column).value_or(budget::Money())};
}

} // namespace

std::vector<FollowUpRow> followUpRows(const budget::Database& db, const MonthWindow& months)
{
    // The distinct categories, letter case aside, leap through the category
    // index (on the program's budgets it has the names' collation), one seek
    // each. Spellings that differ only in letter case are one row, shown as
    // the category spells itself in "Type de dépenses".
    QStringList columns;
    for (int i = 0; i < 4; ++i)
        columns << cellColumns(QStringLiteral("names.name"), 4 * i + 1);
    budget::Statement statement = db.prepare(
        QStringLiteral("WITH RECURSIVE names(n, name) AS ("
                       "SELECT 0, (SELECT min(\"Catégorie\" COLLATE %2) FROM \"Dépenses\") "
                       "UNION ALL SELECT n + 1, (SELECT min(d.\"Catégorie\" COLLATE %2) FROM \"Dépenses\" AS d "
                       "WHERE d.\"Catégorie\" > names.name COLLATE %2) FROM names WHERE names.name IS NOT NULL) "
                       "SELECT coalesce((SELECT t.\"Type dépenses\" FROM \"Type de dépenses\" AS t "
                       "WHERE t.\"Type dépenses\" = names.name COLLATE %2 ORDER BY t.rowid LIMIT 1), names.name), "
                       "%1 FROM names WHERE names.name IS NOT NULL ORDER BY n")
            .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(budget::NameCollation)));
    for (int i = 0; i < 4; ++i)
        bindMonth(statement, 4 * i + 1, months[std::size_t(i)]);
    std::vector<FollowUpRow> rows;
    while (statement.next()) {
        FollowUpRow row;
        row.category = statement.text(0);
        for (int i = 0; i < 4; ++i)
            row.months[std::size_t(i)] = readCell(statement, 1 + 3 * i);
        rows.push_back(std::move(row));
    }
    return rows;
}

MonthCellReader::MonthCellReader(const budget::Database& db, MonthYear month)
    : statement_(db.prepare(QStringLiteral("SELECT %1").arg(cellColumns(QStringLiteral("?5"), 1)))), month_(month)
{
}

FollowUpCell MonthCellReader::read(const QString& category)
{
    statement_.reset();
    bindMonth(statement_, 1, month_);
    statement_.bind(5, category);
    statement_.next();
    return readCell(statement_, 0);
}

MonthTotals followUpTotals(const budget::Database& db, MonthYear month)
{
    // Date ranges on the stored dates, answered by the date indexes, which
    // carry the amounts.
    budget::Statement statement = db.prepare(QStringLiteral(
        "SELECT (SELECT coalesce(sum(MontMaxMois), 0) FROM Suivi WHERE \"Année\" = ?3 AND Mois = ?4 COLLATE NOCASE), "
        "(SELECT coalesce(sum(Montant), 0) FROM \"Dépenses\" WHERE DateAchat >= ?1 AND DateAchat < ?2), "
        "(SELECT coalesce(sum(Montant), 0) FROM Revenus WHERE DateRevenus >= ?1 AND DateRevenus < ?2)"));
    bindMonth(statement, 1, month);
    statement.next();
    return {statement.money(0), statement.money(1), statement.money(2)};
}

bool hasExpenses(const budget::Database& db)
{
    budget::Statement statement = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"Dépenses\")"));
    return statement.next() && statement.integer(0) != 0;
}

QString monthCaption(MonthYear month)
{
    return budget::monthName(month.month) + QLatin1Char(' ') + QString::number(month.year);
}

budget::ExpenseQuery drillDownQuery(MonthYear month, const std::optional<QString>& category)
{
    budget::ExpenseQuery query;
    query.from = firstDay(month);
    query.to = nextMonthStart(month).addDays(-1);
    if (category)
        query.categories = {*category};
    query.order = budget::ResultOrder::PurchaseDate;
    query.ascending = false;
    return query;
}

MonthSteps::Direction MonthSteps::directionFor(int target) const
{
    if (target > depth())
        return Direction::Back;
    if (target < depth())
        return Direction::Forward;
    return Direction::None;
}

std::optional<MonthYear> MonthSteps::returnMonth() const
{
    if (history_.empty())
        return std::nullopt;
    return history_.back();
}

void MonthSteps::steppedBack(MonthYear leftBase)
{
    history_.push_back(leftBase);
}

void MonthSteps::steppedForward()
{
    if (!history_.empty())
        history_.pop_back();
}

void resetMonthWindow(platform::Session& session)
{
    const QDate today = platform::today();
    session.monthWindow = budget::ComputeMonthWindow(today.month(), today.year());
}

} // namespace planning

#include "budget/Totals.h"

#include "budget/Schema.h"

namespace budget {

namespace {

// Dates are stored as 'YYYY-MM-DD', so ranges are plain text comparisons
// that the date indexes answer; the indexes carry the amounts, so the sums
// read the index alone. `to` is excluded.
Money sum(const Database& db, const QString& sql, QDate from, QDate to)
{
    Statement statement = db.prepare(sql);
    statement.bindAll(from, to);
    statement.next();
    return statement.money(0);
}

} // namespace

StatusTotals computeStatusTotals(const Database& db, QDate today)
{
    const QDate yearStart(today.year(), 1, 1);
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate nextYear = yearStart.addYears(1);
    const QDate nextMonth = monthStart.addMonths(1);
    const QString expenses =
        QStringLiteral("SELECT coalesce(sum(Montant), 0) FROM \"Dépenses\" WHERE DateAchat >= ?1 AND DateAchat < ?2");
    const QString income =
        QStringLiteral("SELECT coalesce(sum(Montant), 0) FROM Revenus WHERE DateRevenus >= ?1 AND DateRevenus < ?2");
    return {sum(db, expenses, yearStart, nextYear), sum(db, expenses, monthStart, nextMonth),
            sum(db, income, yearStart, nextYear), sum(db, income, monthStart, nextMonth)};
}

std::optional<Money> categorySpending(const Database& db, const QString& category, QDate from, QDate to)
{
    // Names compare as the program compares them, whatever the field declares.
    Statement statement =
        db.prepare(QStringLiteral("SELECT sum(Montant) FROM \"Dépenses\" WHERE DateAchat >= ?1 AND DateAchat <= ?2 "
                                  "AND \"Catégorie\" = ?3 COLLATE %1")
                       .arg(QString::fromLatin1(NameCollation)));
    statement.bindAll(from, to, category);
    statement.next();
    return statement.optionalMoney(0);
}

} // namespace budget

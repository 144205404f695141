#include "income/IncomeLogic.h"

#include "budget/NameRules.h"
#include "budget/UndoJournal.h"

namespace income {

namespace {

// The listing's date range, the end excluded; nothing for all income.
std::optional<std::pair<QDate, QDate>> range(ListingMode mode, QDate today)
{
    switch (mode) {
    case ListingMode::Monthly: {
        const QDate first(today.year(), today.month(), 1);
        return std::pair{first, first.addMonths(1)};
    }
    case ListingMode::Yearly: {
        const QDate first(today.year(), 1, 1);
        return std::pair{first, first.addYears(1)};
    }
    case ListingMode::All:
        break;
    }
    return std::nullopt;
}

budget::Statement prepareListing(const budget::Database& db, const QString& columns, const QString& order,
                                 ListingMode mode, QDate today)
{
    const auto dates = range(mode, today);
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Revenus");
    if (dates)
        sql += QStringLiteral(" WHERE DateRevenus >= ?1 AND DateRevenus < ?2");
    budget::Statement statement = db.prepare(sql + order);
    if (dates)
        statement.bindAll(dates->first, dates->second);
    return statement;
}

} // namespace

std::vector<IncomeRow> listIncome(const budget::Database& db, ListingMode mode, QDate today)
{
    budget::Statement statement =
        prepareListing(db, QStringLiteral("rowid, Source, Description, DateRevenus, Montant"),
                       QStringLiteral(" ORDER BY DateRevenus DESC, rowid DESC"), mode, today);
    std::vector<IncomeRow> rows;
    while (statement.next())
        rows.push_back(IncomeRow{statement.integer(0), statement.text(1), statement.optionalText(2),
                                 statement.date(3), statement.optionalMoney(4)});
    return rows;
}

budget::Money incomeTotal(const budget::Database& db, ListingMode mode, QDate today)
{
    budget::Statement statement = prepareListing(db, QStringLiteral("coalesce(sum(Montant), 0)"), {}, mode, today);
    statement.next();
    return statement.money(0);
}

void addIncome(const budget::Database& db, const NewIncome& income)
{
    const budget::UndoStep step(db, QStringLiteral("save of the income %1 from %2")
                                        .arg(income.amount.toPlainText(QLatin1Char('.')), income.source));
    db.prepare(QStringLiteral("INSERT INTO Revenus (Source, Description, DateRevenus, Montant) VALUES (?1, ?2, ?3, ?4)"))
        .bindAll(income.source, income.description, income.date, income.amount)
        .run();
}

bool deleteIncome(const budget::Database& db, qint64 rowid)
{
    db.prepare(QStringLiteral("DELETE FROM Revenus WHERE rowid = ?1")).bindAll(rowid).run();
    return db.changes() > 0;
}

std::optional<Refusal> checkNewIncome(const QString& source, const QString& description, const QString& amountText,
                                      QChar decimalSeparator, budget::Money* amount)
{
    if (source.isEmpty())
        return Refusal{IncomeField::Source, QStringLiteral("Please enter the source of your new income.")};
    if (description.isEmpty())
        return Refusal{IncomeField::Description, QStringLiteral("Please enter the description of your new income.")};
    const std::optional<budget::Money> read = budget::Money::parse(amountText, decimalSeparator);
    if (!read || read->isZero())
        return Refusal{IncomeField::Amount, QStringLiteral("Please enter an amount larger than ") +
                                                budget::Money().toDisplayText(decimalSeparator)};
    if (budget::holdsControlCharacter(source))
        return Refusal{IncomeField::Source,
                       QStringLiteral("The source of an income cannot hold a control character (a line break, a tab...).")};
    if (budget::holdsControlCharacterBesidesLayout(description))
        return Refusal{IncomeField::Description, QStringLiteral("The description of an income cannot hold a control "
                                                                "character other than a line break or a tab.")};
    const qsizetype sourceLength = budget::characterCount(source);
    const qsizetype descriptionLength = budget::characterCount(description);
    if (sourceLength > SourceLimit)
        return Refusal{IncomeField::Source,
                       QStringLiteral("The source of an income holds at most %1 characters; this one holds %2.")
                           .arg(SourceLimit)
                           .arg(sourceLength)};
    if (descriptionLength > DescriptionLimit)
        return Refusal{IncomeField::Description,
                       QStringLiteral("The description of an income holds at most %1 characters; this one holds %2.")
                           .arg(DescriptionLimit)
                           .arg(descriptionLength)};
    if (amount)
        *amount = *read;
    return std::nullopt;
}

} // namespace income

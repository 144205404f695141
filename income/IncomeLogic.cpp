#include "income/IncomeLogic.h"

#include "budget/NameRules.h"
#include "budget/UndoJournal.h"

#include <QHash>

#include <algorithm>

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

// The texts of a listing that repeat (the sources) made once and shared by
// their rows; past a few thousand different ones, each new one is made for
// its row alone.
class SharedTexts {
public:
    QString text(const budget::Statement& statement, int column)
    {
        if (statement.isNull(column))
            return QString();
        const QByteArrayView bytes = statement.textBytes(column);
        const auto known = texts_.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (known != texts_.constEnd())
            return known.value();
        QString text = statement.text(column);
        if (texts_.size() < MostShared)
            texts_.insert(bytes.toByteArray(), text);
        return text;
    }
private:
    static constexpr qsizetype MostShared = 4096;
    QHash<QByteArray, QString> texts_;
};

} // namespace

std::optional<QString> IncomeListing::description(const IncomeRow& row) const
{
    if (row.descriptionStart < 0)
        return std::nullopt;
    return budget::Statement::textFrom(
        QByteArrayView(descriptionBytes.constData() + row.descriptionStart, row.descriptionSize));
}

IncomeListing listIncome(const budget::Database& db, ListingMode mode, QDate today)
{
    // The date index is read in its own order, which puts equal dates by
    // amount; each run of equal dates is then put newest first in memory,
    // and its date read once.
    budget::Statement statement = prepareListing(db, QStringLiteral("rowid, Source, Description, DateRevenus, Montant"),
                                                 QStringLiteral(" ORDER BY DateRevenus DESC"), mode, today);
    IncomeListing listing;
    std::vector<IncomeRow>& rows = listing.rows;
    if (mode == ListingMode::All) {
        // All of them are counted first (from an index alone, a small part of
        // the work): the rows are then written once, where they stay, instead
        // of being moved each time the list outgrows its room. A month or a
        // year is short enough to grow.
        budget::Statement count = prepareListing(db, QStringLiteral("count(*)"), {}, mode, today);
        if (count.next())
            rows.reserve(std::size_t(std::max<qint64>(count.integer(0), 0)));
    }
    std::size_t runStart = 0;
    bool runIsNull = false;
    QByteArray runBytes;
    QDate runDate;
    SharedTexts sources;
    const auto orderRun = [&rows, &runStart] {
        std::sort(rows.begin() + std::ptrdiff_t(runStart), rows.end(),
                  [](const IncomeRow& a, const IncomeRow& b) { return a.rowid > b.rowid; });
    };
    while (statement.next()) {
        // The engine gives bytes without a pointer only for Null (or what
        // it could not convert): only then is the type asked.
        const QByteArrayView dateBytes = statement.textBytes(3);
        const bool isNull = dateBytes.data() == nullptr && statement.isNull(3);
        if (rows.empty() || isNull != runIsNull || (!isNull && dateBytes != runBytes)) {
            orderRun();
            runStart = rows.size();
            runIsNull = isNull;
            runDate = statement.date(3); // refuses what the program never stores
            runBytes = dateBytes.toByteArray();
        }
        IncomeRow row{statement.integer(0), sources.text(statement, 1), runDate, statement.optionalMoney(4)};
        const QByteArrayView description = statement.textBytes(2);
        if (description.data() != nullptr || !statement.isNull(2)) {
            row.descriptionStart = listing.descriptionBytes.size();
            row.descriptionSize = description.size();
            listing.descriptionBytes.append(description);
        }
        rows.push_back(std::move(row));
    }
    orderRun();
    return listing;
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

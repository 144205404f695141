#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace income {

// Which income the window lists: today's month, today's year or all.
enum class ListingMode { Monthly, Yearly, All };

// One stored income with its rowid; its description is kept by the
// listing (IncomeListing::description).
struct IncomeRow {
    qint64 rowid = 0;
    QString source;
    QDate date; // invalid when the row has none
    std::optional<budget::Money> amount;
    // Where the description's stored bytes lie in the listing's block; -1
    // for Null.
    qsizetype descriptionStart = -1;
    qsizetype descriptionSize = 0;
};

// The listed income. The descriptions (as a rule each different) are kept
// as the budget stores them, end to end in one block, and made into texts
// only when asked for: the grid asks for the rows it shows.
struct IncomeListing {
    std::vector<IncomeRow> rows;
    QByteArray descriptionBytes;

    // A row's description, exactly as stored; nothing for Null.
    std::optional<QString> description(const IncomeRow& row) const;
};

struct NewIncome {
    QString source;
    QString description;
    QDate date;
    budget::Money amount;
};

// The listed income, newest first (of one day, the latest recorded first).
// The month and the year are date ranges on the stored date, answered by
// its index.
IncomeListing listIncome(const budget::Database& db, ListingMode mode, QDate today);
// The sum of the same rows; zero when there are none.
budget::Money incomeTotal(const budget::Database& db, ListingMode mode, QDate today);

void addIncome(const budget::Database& db, const NewIncome& income);
// False when no income has that rowid (any more).
bool deleteIncome(const budget::Database& db, qint64 rowid);

// The fields a refusal sends the user back to.
enum class IncomeField { Source, Description, Amount };

struct Refusal {
    IncomeField field;
    QString message;
};

// Why a new income cannot be saved, checked in this order: an empty source,
// an empty description, an amount that is zero or does not read, a source
// longer than 50 characters, a description longer than 255. Nothing when it
// can be saved; the amount read is then in `amount`.
std::optional<Refusal> checkNewIncome(const QString& source, const QString& description, const QString& amountText,
                                      QChar decimalSeparator, budget::Money* amount = nullptr);

inline constexpr int SourceLimit = 50;
inline constexpr int DescriptionLimit = 255;

inline const QString InformationTitle = QStringLiteral("Information");
inline const QString ErrorTitle = QStringLiteral("ERROR");
inline const QString DeletionTitle = QStringLiteral("Deletion of an income");
inline const QString DeletionQuestion =
    QStringLiteral("Do you really want to erase this income? It will be unretrievable. ");
// What could not be done, when a control's work fails.
inline const QString ListingFailure = QStringLiteral("The income could not be listed.");
inline const QString SaveFailure = QStringLiteral("The income could not be saved.");
inline const QString EraseFailure = QStringLiteral("The income could not be erased.");
inline const QString CalendarFailure = QStringLiteral("The calendar could not be opened.");

} // namespace income

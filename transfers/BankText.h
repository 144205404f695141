#pragma once

// What the statement readers share: decoding bytes, cleaning texts, reading
// amounts and dates whose style is decided once for a whole file.

#include "transfers/BankStatement.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace transfers::bank {

// Encodings by the names CsvLayout gives them.
QString decodeBytes(const QByteArray& bytes, const QString& encoding);
// The encoding of text without a declaration: a byte-order mark, UTF-16 by
// its zero bytes, UTF-8 when the bytes are valid UTF-8, else Windows-1252
// (or ISO-8859-15 when the bytes can only be that).
QString detectEncoding(const QByteArray& bytes);
// The encoding a declared charset names ("1252", "ISO-8859-1", "utf-8"...);
// empty when it is not one the readers know.
QString encodingOfCharset(const QByteArray& charset);
bool isValidUtf8(const QByteArray& bytes);

// A text for one line (payee): line breaks and tabs become spaces, other
// control characters go, spaces are trimmed and runs of them merged.
QString singleLine(const QString& text);
// A text of several lines (memo): line breaks and tabs stay, other control
// characters go, each line is trimmed.
QString severalLines(const QString& text);

// The decimal separator of a file's amounts, decided from all of them at
// once: a value with both marks, a mark used twice, or a mark followed by
// other than three digits tells; `fallback` when none does.
QChar decideDecimalSeparator(const QStringList& amounts, QChar fallback);
// Reads "-1.234,56", "1,234.56", "(12.50)", "12.50-", "+3", "EUR 4,10" with
// the file's decimal separator (the other mark, spaces and apostrophes group
// the digits). Nothing when the text does not read or the amount is beyond
// LargestStatementAmount; `tooLarge` then tells which.
std::optional<budget::Money> readAmount(const QString& text, QChar decimalSeparator, bool* tooLarge = nullptr);

// A date's fields before its order is known.
struct DateFields {
    int first = 0;   // day or month
    int second = 0;  // month or day
    int year = 0;    // four digits
    bool ordered = false; // year first, or a month given by name: no question of order
    QDate date;           // when ordered
};
std::optional<DateFields> readDateFields(const QString& text);
// The order the values settle: a day above 12 in either place. Undecided
// when none does; DateOrder::Undecided with `conflict` set when both do.
DateOrder decideDateOrder(const std::vector<DateFields>& dates, bool* conflict = nullptr);
// True when the order matters for some date (its two fields differ).
bool orderMatters(const std::vector<DateFields>& dates);
QDate dateOf(const DateFields& fields, DateOrder order);

// Throws StatementError for an amount or a date that does not read.
[[noreturn]] void badAmount(const QString& amount, int line, const QString& lineText, bool tooLarge);
[[noreturn]] void badDate(const QString& date, int line, const QString& lineText);

} // namespace transfers::bank

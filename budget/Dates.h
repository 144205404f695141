#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace budget {

// A month of a year.
struct MonthYear {
    int month = 0; // 1 to 12
    int year = 0;
    friend bool operator==(const MonthYear&, const MonthYear&) = default;
};

// The twelve upper-case English month names, index 0 is JANUARY. Stored in
// the follow-up table and shown by the planning windows whatever the locale.
const QStringList& MonthNames();
QString monthName(int monthNumber); // 1 to 12
// 1 to 12, or 0 when the text is not one of MonthNames (letter case ignored).
int MonthNumber(const QString& name);

// The seven date display patterns, index 0 to 6.
const QStringList& DateTypes();
inline const QString DefaultDateFormat = QStringLiteral("YYYY-MM-DD");

// Writes `date` in `pattern` (D, DD, M, MM, MMM, MMMM, YYYY in any letter
// case; other characters are copied). Month names come from `locale`.
QString formatDate(QDate date, const QString& pattern, const QLocale& locale = QLocale());
// Reads back a text written in `pattern`; month names of `locale` (full or
// abbreviated, any letter case) and of English are accepted.
std::optional<QDate> parseDate(const QString& text, const QString& pattern, const QLocale& locale = QLocale());

// Date literals in the month-first statement form: "#3-05-1998#" for a lower
// bound, "#3-5-1998# " for a search upper bound. Used where a statement is
// shown to the user; the program's own statements bind stored dates.
QString statementLowerBound(QDate date);
QString statementUpperBound(QDate date);

// The locale's decimal separator: the second character of zero written "0.0".
QChar localeDecimalSeparator(const QLocale& locale = QLocale());

// The follow-up's four months: entry 0 is (month, year), the others the three
// months before it.
std::array<MonthYear, 4> ComputeMonthWindow(int month, int year);

} // namespace budget

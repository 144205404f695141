/*
 * Converts between dates and text for the budget: the fixed upper-case English month names, the
 * seven display patterns, locale-aware writing and reading of dates, statement date literals, and
 * the four-month follow-up window. formatDate and parseDate both pass the pattern through
 * tokenize, so one pattern writes and reads the same pieces in the same order. parseDate consumes
 * the trimmed input piece by piece, using readNumber, readMonthName or an exact literal match, and
 * only builds the QDate once every piece has matched. The name and pattern lists are
 * function-local statics built on the first call.
 */
#include "budget/Dates.h"

namespace budget {

const QStringList& MonthNames()
{
    static const QStringList names = {
        QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),
        QStringLiteral("APRIL"),   QStringLiteral("MAY"),      QStringLiteral("JUNE"),
        QStringLiteral("JULY"),    QStringLiteral("AUGUST"),   QStringLiteral("SEPTEMBER"),
        QStringLiteral("OCTOBER"), QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")};
    return names;
}

// QStringList::value gives an empty string when monthNumber is outside 1 to 12, for example 0 or
// 13.
QString monthName(int monthNumber) { return MonthNames().value(monthNumber - 1); }

int MonthNumber(const QString& name)
{
    const int index = MonthNames().indexOf(name.trimmed().toUpper());
    // indexOf gives -1 for an unknown name, so the result is 0; " march " is trimmed and
    // upper-cased to MARCH, which gives 3.
    return index + 1;
}

const QStringList& DateTypes()
{
    static const QStringList types = {
        QStringLiteral("M-DD-YYYY"),    QStringLiteral("DD-MM-YYYY"),   QStringLiteral("D-M-YYYY"),
        QStringLiteral("YYYY-MM-DD"),   QStringLiteral("D MMMM, YYYY"), QStringLiteral("MMMM D, YYYY"),
        QStringLiteral("D-MMM-YYYY")};
    return types;
}

namespace {

enum class Token { Day, Day2, Month, Month2, MonthShort, MonthLong, Year, Literal };

struct Piece {
    Token token;
    QChar literal;
};

// Splits the pattern into runs of one letter, ignoring letter case, and maps each run to pieces;
// "D MMMM, YYYY" gives Day, a space, MonthLong, a comma, a space and Year.
QList<Piece> tokenize(const QString& pattern)
{
    QList<Piece> pieces;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toUpper();
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toUpper() == c)
            ++run;
        if (c == 'D') {
            // A run of D is cut into pairs, and an odd letter left over becomes a single Day: DDD
            // gives Day2 then Day.
            for (int k = run; k > 0; k -= 2)
                pieces.append({k >= 2 ? Token::Day2 : Token::Day, {}});
        } else if (c == 'M') {
            static const Token byLength[] = {Token::Month, Token::Month, Token::Month2, Token::MonthShort,
                                             Token::MonthLong};
            // byLength is indexed by the run length capped at 4, so M is Month, MM is Month2, MMM
            // is MonthShort and four or more is MonthLong, taken four letters at a time: MMMMM
            // gives MonthLong then Month.
            for (int k = run; k > 0; k -= 4)
                pieces.append({byLength[std::min(k, 4)], {}});
        } else if (c == 'Y' && run >= 4) {
            // Each full group of four Y is one Year; leftover Ys, and any run shorter than four,
            // are copied as literal letters in their original case.
            for (int k = 0; k + 4 <= run; k += 4)
                pieces.append({Token::Year, {}});
            for (int k = 0; k < run % 4; ++k)
                pieces.append({Token::Literal, pattern[i]});
        } else {
            for (int k = 0; k < run; ++k)
                pieces.append({Token::Literal, pattern[i + k]});
        }
        i += run;
    }
    return pieces;
}

// Reads up to `maxDigits` digits (at least `minDigits`) at `pos`.
std::optional<int> readNumber(const QString& text, int& pos, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // Digits are read greedily up to maxDigits, so with pattern DM the text 112 gives day 11 and
    // month 2; Day2 and Month2 demand exactly two digits.
    while (digits < maxDigits && pos < text.size() && text[pos].isDigit()) {
        value = value * 10 + text[pos].digitValue();
        ++pos;
        ++digits;
    }
    if (digits < minDigits)
        return std::nullopt;
    return value;
}

// Matches the longest month name at `pos`. Of names of the same length,
// the locale's own (as formatDate writes them, then standalone) come before
// the English ones: "Mar" is May in some locales.
std::optional<int> readMonthName(const QString& text, int& pos, const QLocale& locale, bool abbreviated)
{
    const QLocale english(QLocale::English);
    const QLocale::FormatType type = abbreviated ? QLocale::ShortFormat : QLocale::LongFormat;
    const auto names = [&](int source, int m) {
        return source == 0 ? locale.monthName(m, type)
                           : source == 1 ? locale.standaloneMonthName(m, type) : english.monthName(m, type);
    };
    int bestMonth = 0;
    int bestLength = 0;
    // A name replaces the best match only when it is strictly longer, so on equal length the
    // earlier source wins: the locale's format name, then its standalone name, then English.
    for (int source = 0; source < 3; ++source) {
        for (int m = 1; m <= 12; ++m) {
            const QString name = names(source, m);
            if (name.size() > bestLength && text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                bestMonth = m;
                bestLength = int(name.size());
            }
        }
    }
    if (bestMonth == 0)
        return std::nullopt;
    pos += bestLength;
    return bestMonth;
}

} // namespace

QString formatDate(QDate date, const QString& pattern, const QLocale& locale)
{
    // An invalid date is written as an empty string.
    if (!date.isValid())
        return {};
    QString text;
    for (const Piece& piece : tokenize(pattern)) {
        switch (piece.token) {
        case Token::Day: text += QString::number(date.day()); break;
        case Token::Day2: text += QString::number(date.day()).rightJustified(2, '0'); break;
        case Token::Month: text += QString::number(date.month()); break;
        case Token::Month2: text += QString::number(date.month()).rightJustified(2, '0'); break;
        case Token::MonthShort: text += locale.monthName(date.month(), QLocale::ShortFormat); break;
        case Token::MonthLong: text += locale.monthName(date.month(), QLocale::LongFormat); break;
        // The year is padded to at least four digits, so 98 is written as 0098.
        case Token::Year: text += QString::number(date.year()).rightJustified(4, '0'); break;
        case Token::Literal: text += piece.literal; break;
        }
    }
    return text;
}

std::optional<QDate> parseDate(const QString& input, const QString& pattern, const QLocale& locale)
{
    const QString text = input.trimmed();
    int pos = 0;
    int day = 0, month = 0, year = 0;
    for (const Piece& piece : tokenize(pattern)) {
        std::optional<int> value;
        switch (piece.token) {
        case Token::Day:
        case Token::Day2:
            value = readNumber(text, pos, piece.token == Token::Day2 ? 2 : 1, 2);
            day = value.value_or(0);
            break;
        case Token::Month:
        case Token::Month2:
            value = readNumber(text, pos, piece.token == Token::Month2 ? 2 : 1, 2);
            month = value.value_or(0);
            break;
        case Token::MonthShort:
        case Token::MonthLong:
            value = readMonthName(text, pos, locale, piece.token == Token::MonthShort);
            month = value.value_or(0);
            break;
        case Token::Year:
            value = readNumber(text, pos, 4, 4);
            year = value.value_or(0);
            break;
        case Token::Literal:
            // Literals compare exactly, letter case included; a mismatch leaves value empty, which
            // fails the parse.
            if (pos < text.size() && text[pos] == piece.literal) {
                ++pos;
                value = 0;
            }
            break;
        }
        if (!value)
            return std::nullopt;
    }
    // A field missing from the pattern stays 0, which QDate rejects; out-of-range values such as
    // 2024-02-30 also make the date invalid.
    const QDate date(year, month, day);
    // Any text left over after the last piece fails the parse.
    if (pos != text.size() || !date.isValid())
        return std::nullopt;
    return date;
}

QString statementLowerBound(QDate date)
{
    return QStringLiteral("#%1-%2-%3#").arg(date.month()).arg(date.day(), 2, 10, QChar('0')).arg(date.year());
}

QString statementUpperBound(QDate date)
{
    return QStringLiteral("#%1-%2-%3# ").arg(date.month()).arg(date.day()).arg(date.year());
}

QChar localeDecimalSeparator(const QLocale& locale)
{
    const QString zero = locale.toString(0.0, 'f', 1);
    // Falls back to '.' when the locale writes zero in fewer than two characters.
    return zero.size() >= 2 ? zero[1] : QChar('.');
}

std::array<MonthYear, 4> ComputeMonthWindow(int month, int year)
{
    std::array<MonthYear, 4> window{};
    for (int i = 0; i < 4; ++i)
        window[i] = i < month ? MonthYear{month - i, year} : MonthYear{month - i + 12, year - 1};
    return window;
}

} // namespace budget

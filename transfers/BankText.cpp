/*
 * Shared helpers of the statement readers: they decode bytes into text, clean the texts of payees
 * and memos, read amounts and dates written in many local styles, and throw the StatementError
 * that readers report for a bad date or amount. An encoding is first named, either from a
 * declaration through encodingOfCharset or from the bytes through detectEncoding, and then applied
 * by decodeBytes. Dates are read in stages: readDateFields splits each date, decideDateOrder and
 * orderMatters judge all the file's dates together, and dateOf builds the QDate once the order is
 * known.
 */
#include "transfers/BankText.h"

#include <QStringDecoder>

#include <array>

namespace transfers::bank {

namespace {

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their C1 code,
// which the cleaning of texts then removes.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives one character per byte, so the text is sized up front and filled in place. With
// windows1252 the table replaces bytes 0x80-0x9F; otherwise the ISO-8859-15 bytes listed below
// replace their Latin-1 meaning. Every other byte keeps its own code.
QString decodeSingleByte(const QByteArray& bytes, bool windows1252)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        char16_t code = byte;
        if (windows1252 && byte >= 0x80 && byte <= 0x9F) {
            code = Windows1252High[byte - 0x80];
        } else if (!windows1252) {
            switch (byte) { // ISO-8859-15 where it differs from Latin-1
            case 0xA4: code = 0x20AC; break;
            case 0xA6: code = 0x0160; break;
            case 0xA8: code = 0x0161; break;
            case 0xB4: code = 0x017D; break;
            case 0xB8: code = 0x017E; break;
            case 0xBC: code = 0x0152; break;
            case 0xBD: code = 0x0153; break;
            case 0xBE: code = 0x0178; break;
            default: break;
            }
        }
        *out++ = QChar(code);
    }
    return text;
}

// Joins each pair of bytes into one UTF-16 unit in the given byte order. Surrogate pairs stay two
// units and so form one character in the QString, and a trailing odd byte is ignored.
QString decodeUtf16(const QByteArray& bytes, bool littleEndian)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        text += QChar(char16_t(littleEndian ? (b << 8 | a) : (a << 8 | b)));
    }
    return text;
}

// The ASCII space plus two more characters that amounts and texts treat as spaces.
bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F); }

} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    // hasError is set by any invalid sequence in the bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeBytes(const QByteArray& bytes, const QString& encoding)
{
    if (encoding == QLatin1String("UTF-8")) {
        // A UTF-8 byte-order mark is dropped so that it does not become a character at the start
        // of the text.
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        return QString::fromUtf8(body);
    }
    if (encoding == QLatin1String("UTF-16LE") || encoding == QLatin1String("UTF-16BE")) {
        const bool little = encoding == QLatin1String("UTF-16LE");
        QByteArray body = bytes;
        // Only the mark of the expected byte order is removed.
        if (body.startsWith(little ? "\xFF\xFE" : "\xFE\xFF"))
            body = body.mid(2);
        return decodeUtf16(body, little);
    }
    if (encoding == QLatin1String("ISO-8859-15"))
        return decodeSingleByte(bytes, false);
    if (encoding == QLatin1String("ISO-8859-1"))
        return QString::fromLatin1(bytes);
    // Any name not matched above is decoded as Windows-1252.
    return decodeSingleByte(bytes, true);
}

QString detectEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    // An even number of bytes, at most 8192, is checked as pairs.
    const qsizetype sample = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 8192);
    qsizetype zeroEven = 0, zeroOdd = 0;
    for (qsizetype i = 0; i < sample; i += 2) {
        zeroEven += bytes[i] == '\0';
        zeroOdd += bytes[i + 1] == '\0';
    }
    // Mostly ASCII text in UTF-16 has a zero in one byte of each pair. More than a quarter of the
    // pairs must have the zero on that side, and it must appear there over four times as often as
    // on the other side. "ab" as 61 00 62 00 gives two odd zeros and no even ones, hence UTF-16LE.
    if (sample >= 4 && zeroOdd * 4 > sample / 2 && zeroOdd > zeroEven * 4)
        return QStringLiteral("UTF-16LE");
    if (sample >= 4 && zeroEven * 4 > sample / 2 && zeroEven > zeroOdd * 4)
        return QStringLiteral("UTF-16BE");
    // Valid UTF-8 is preferred, and pure ASCII counts as UTF-8; the single-byte encodings below
    // accept any bytes.
    if (isValidUtf8(bytes))
        return QStringLiteral("UTF-8");
    bool c1 = false, euroOf15 = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        c1 = c1 || (byte >= 0x80 && byte <= 0x9F);
        euroOf15 = euroOf15 || byte == 0xA4;
    }
    // Bytes 0x80-0x9F are letters and signs only in Windows-1252; without
    // them, a byte 0xA4 is far likelier a euro sign than a currency sign.
    return !c1 && euroOf15 ? QStringLiteral("ISO-8859-15") : QStringLiteral("Windows-1252");
}

QString encodingOfCharset(const QByteArray& charset)
{
    // Names are compared trimmed and lower-cased, and code page numbers such as 1252 are accepted
    // as well. An unknown name gives an empty string, which declaredEncoding treats as no
    // declaration.
    const QByteArray name = charset.trimmed().toLower();
    if (name == "utf-8" || name == "utf8" || name == "65001")
        return QStringLiteral("UTF-8");
    if (name == "1252" || name == "windows-1252" || name == "cp1252" || name == "ansi")
        return QStringLiteral("Windows-1252");
    if (name == "iso-8859-1" || name == "8859-1" || name == "latin1" || name == "latin-1" || name == "iso8859-1")
        return QStringLiteral("ISO-8859-1");
    if (name == "iso-8859-15" || name == "8859-15" || name == "latin9" || name == "iso8859-15")
        return QStringLiteral("ISO-8859-15");
    // UTF-16 with no stated byte order is taken as little-endian.
    if (name == "utf-16" || name == "utf-16le")
        return QStringLiteral("UTF-16LE");
    if (name == "utf-16be")
        return QStringLiteral("UTF-16BE");
    return {};
}

QString singleLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || isSpace(c)) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || isSpace(c))
                pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    }
    return out;
}

// CR, LF and CRLF each end exactly one line. Each line is trimmed, which also removes tabs at its
// ends; tabs inside stay, and other control characters are dropped. Empty lines inside the text
// are kept, while those at either end are removed.
QString severalLines(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            lines << current.trimmed();
            current.clear();
        } else if (c == QLatin1Char('\t') || c.category() != QChar::Other_Control) {
            current += c;
        }
    }
    lines << current.trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// Each amount votes for the separator it shows; the majority wins, and a tie, including no votes
// at all, gives the fallback.
QChar decideDecimalSeparator(const QStringList& amounts, QChar fallback)
{
    int commaVotes = 0, dotVotes = 0;
    for (const QString& amount : amounts) {
        QString marks;
        QList<int> digitsAfter;
        int run = 0, digitsBefore = 0;
        bool leadingZero = false;
        for (const QChar c : amount) {
            // True when the amount's first digit is a zero.
            if (c.isDigit() && run == 0 && marks.isEmpty())
                leadingZero = c == QLatin1Char('0');
            if (c.isDigit()) {
                ++run;
            } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
                if (marks.isEmpty())
                    digitsBefore = run;
                marks += c;
                if (!digitsAfter.isEmpty())
                    digitsAfter.last() = run;
                digitsAfter << 0;
                run = 0;
            }
        }
        if (marks.isEmpty())
            continue;
        // The digits after the last mark are counted here, since no further mark closes them.
        digitsAfter.last() = run;
        const QChar last = marks.back();
        const bool both = marks.contains(QLatin1Char(',')) && marks.contains(QLatin1Char('.'));
        QChar decimal;
        // With both marks, the last one is the decimal, as in "1.234,56". A single mark used more
        // than once groups thousands, so "1,234,567" votes for a dot. One mark with three digits
        // after it, one to three before and no leading zero, as in "1,234", could be either and
        // casts no vote; "12,5", "0,123" and "1234,567" vote for a comma.
        if (both)
            decimal = last;
        else if (marks.size() > 1)
            decimal = last == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        else if (digitsAfter.last() != 3 || digitsBefore == 0 || digitsBefore > 3 || leadingZero)
            decimal = last; // "0,123" or "1234,567" are no groups of thousands
        if (decimal == QLatin1Char(','))
            ++commaVotes;
        else if (decimal == QLatin1Char('.'))
            ++dotVotes;
    }
    if (commaVotes == dotVotes)
        return fallback;
    return commaVotes > dotVotes ? QLatin1Char(',') : QLatin1Char('.');
}

// Strips the listed currency codes and signs, then reads the sign. Parentheses, a trailing minus
// and a leading minus each flip it, so "(12.50)" and "12.50-" are negative, and "-12.50-" is
// positive.
std::optional<budget::Money> readAmount(const QString& text, QChar decimalSeparator, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QString t = text.trimmed();
    for (const char* code : {"EUR", "USD", "GBP", "CHF", "CAD", "AUD", "NZD"})
        t.remove(QLatin1String(code), Qt::CaseInsensitive);
    for (const char16_t sign : {u'€', u'$', u'£', u'¥'})
        t.remove(QChar(sign));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t = t.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.endsWith(QLatin1Char('-'))) {
        negative = !negative;
        t.chop(1);
        t = t.trimmed();
    } else if (t.endsWith(QLatin1Char('+'))) {
        t.chop(1);
        t = t.trimmed();
    }
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        if (t.startsWith(QLatin1Char('-')))
            negative = !negative;
        t = t.mid(1).trimmed();
    }
    // The digits: grouping marks each followed by three digits, then the
    // decimal separator once.
    QString plain;
    int digitsSinceGroup = -1; // -1: no grouping mark met yet
    bool decimalSeen = false;
    // With a comma separator, "1.234,56" reads '.' as a group after the 1, then three digits, then
    // ',' as the decimal, giving "1234.56". A grouping mark must follow a digit and be followed by
    // exactly three digits, so "1,23" with a dot separator fails, and so does a second decimal
    // separator. Digits of other scripts fail as well.
    for (const QChar c : t) {
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            if (digitsSinceGroup >= 0 && !decimalSeen)
                ++digitsSinceGroup;
        } else if (c == decimalSeparator && !decimalSeen) {
            if (digitsSinceGroup >= 0 && digitsSinceGroup != 3)
                return std::nullopt;
            decimalSeen = true;
            plain += QLatin1Char('.');
        } else if (!decimalSeen && plain.size() > 0 &&
                   (c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('\'') || isSpace(c))) {
            if (digitsSinceGroup >= 0 && digitsSinceGroup != 3)
                return std::nullopt;
            digitsSinceGroup = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digitsSinceGroup >= 0 && !decimalSeen && digitsSinceGroup != 3)
        return std::nullopt;
    if (plain.isEmpty() || plain == QLatin1String("."))
        return std::nullopt;
    const std::optional<budget::Money> magnitude = budget::Money::parse(plain);
    // A magnitude that Money::parse does not accept, or one above LargestStatementAmount, is
    // reported through tooLarge.
    if (!magnitude || *magnitude > LargestStatementAmount) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    return negative ? -*magnitude : *magnitude;
}

namespace {

// Gives the month number from an English, German or French name, or 0 when none matches. The word
// may extend a listed name ("janvier", "sept") or shorten one to no fewer than three letters
// ("mar"). "juin" finds its month only through the French list.
int monthOfName(const QString& word)
{
    static const char* const names[][12] = {
        {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"},
        {"jan", "feb", "mär", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "dez"},
        {"janv", "févr", "mars", "avr", "mai", "juin", "juil", "août", "sept", "oct", "nov", "déc"},
    };
    const QString w = word.toLower();
    if (w.size() < 3)
        return 0;
    for (const auto& language : names)
        for (int m = 0; m < 12; ++m) {
            const QString name = QString::fromUtf8(language[m]);
            if (w.startsWith(name) || (name.startsWith(w) && w.size() >= 3))
                return m + 1;
        }
    return 0;
}

// "2024" stays as it is, "24" and "5" give 2024 and 2005, "85" gives 1985, and "'85" gives 2085.
// Three digits give 0, which readDateFields refuses either directly or through an invalid QDate.
int fullYear(const QString& digits, bool afterApostrophe)
{
    const int value = digits.toInt();
    if (digits.size() == 4)
        return value;
    if (digits.size() > 2)
        return 0;
    if (afterApostrophe)
        return 2000 + value;
    return value < 70 ? 2000 + value : 1900 + value;
}

} // namespace

std::optional<DateFields> readDateFields(const QString& text)
{
    const QString t = text.trimmed();
    struct Token {
        QString text;
        bool letters;
        bool afterApostrophe;
    };
    QList<Token> tokens;
    qsizetype i = 0;
    bool apostrophe = false;
    // Splits the text into at most three tokens, each of letters or of ASCII digits. '/', '.',
    // '-', space and comma only separate tokens, and an apostrophe marks the next token as a year
    // written short.
    while (i < t.size() && tokens.size() < 3) {
        const QChar c = t[i];
        if (c.isDigit() || c.isLetter()) {
            const bool letters = c.isLetter();
            qsizetype j = i;
            while (j < t.size() && (letters ? t[j].isLetter() : (t[j].isDigit() && t[j].unicode() < 128)))
                ++j;
            // A non-ASCII digit starts a token but matches none of it, so the text is refused.
            if (j == i)
                return std::nullopt;
            tokens.append({t.mid(i, j - i), letters, apostrophe});
            apostrophe = false;
            i = j;
        } else if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(' ') ||
                   c == QLatin1Char(',')) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            apostrophe = true;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // What follows the date may only be a time of day.
    const QString rest = t.mid(i);
    // "2024-01-15T10:00" and "15/01/2024 10:30" pass; "15/01/2024x" does not.
    if (!rest.isEmpty() && !rest.front().isSpace() && rest.front() != QLatin1Char('T') && rest.front() != QLatin1Char('.'))
        return std::nullopt;
    DateFields fields;
    // Eight digits in one token are read as yyyyMMdd, as in "20240115".
    if (tokens.size() == 1 && !tokens[0].letters && tokens[0].text.size() == 8) {
        fields.ordered = true;
        fields.date = QDate::fromString(tokens[0].text, QStringLiteral("yyyyMMdd"));
        return fields.date.isValid() ? std::optional(fields) : std::nullopt;
    }
    if (tokens.size() != 3)
        return std::nullopt;
    int letterIndex = -1;
    for (int k = 0; k < 3; ++k)
        if (tokens[k].letters) {
            if (letterIndex >= 0)
                return std::nullopt;
            letterIndex = k;
        }
    // A month name fixes the order. It may not come last, and the year is always the third token.
    if (letterIndex >= 0) {
        const int month = monthOfName(tokens[letterIndex].text);
        if (month == 0 || letterIndex == 2)
            return std::nullopt;
        // "12 Jan 2024" or "Jan 12 2024"
        const Token& day = tokens[letterIndex == 0 ? 1 : 0];
        const Token& year = tokens[2];
        if (day.text.size() > 2)
            return std::nullopt;
        fields.ordered = true;
        fields.date = QDate(fullYear(year.text, year.afterApostrophe), month, day.text.toInt());
        return fields.date.isValid() ? std::optional(fields) : std::nullopt;
    }
    // A four-digit first token means year, month, day, as in "2024-01-15".
    if (tokens[0].text.size() == 4) {
        if (tokens[1].text.size() > 2 || tokens[2].text.size() > 2)
            return std::nullopt;
        fields.ordered = true;
        fields.date = QDate(tokens[0].text.toInt(), tokens[1].text.toInt(), tokens[2].text.toInt());
        return fields.date.isValid() ? std::optional(fields) : std::nullopt;
    }
    if (tokens[0].text.size() > 2 || tokens[1].text.size() > 2)
        return std::nullopt;
    // Otherwise the order stays open: "04/05/2024" keeps 4 and 5 for dateOf to place. Two fields
    // both above 12 fit no order and are refused at once.
    fields.first = tokens[0].text.toInt();
    fields.second = tokens[1].text.toInt();
    fields.year = fullYear(tokens[2].text, tokens[2].afterApostrophe);
    if (fields.year == 0 || fields.first < 1 || fields.second < 1 || fields.first > 31 || fields.second > 31 ||
        (fields.first > 12 && fields.second > 12))
        return std::nullopt;
    return fields;
}

// A date whose first field is above 12 can only be day-first, and one whose second field is above
// 12 can only be month-first. Both kinds in one file is a conflict and leaves the order undecided,
// as does having neither.
DateOrder decideDateOrder(const std::vector<DateFields>& dates, bool* conflict)
{
    bool dayFirst = false, monthFirst = false;
    for (const DateFields& fields : dates) {
        if (fields.ordered)
            continue;
        dayFirst = dayFirst || fields.first > 12;
        monthFirst = monthFirst || fields.second > 12;
    }
    if (conflict)
        *conflict = dayFirst && monthFirst;
    if (dayFirst == monthFirst)
        return DateOrder::Undecided;
    return dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
}

// "05/05/2024" reads the same either way; any unordered date with two different fields makes the
// order matter.
bool orderMatters(const std::vector<DateFields>& dates)
{
    for (const DateFields& fields : dates)
        if (!fields.ordered && fields.first != fields.second)
            return true;
    return false;
}

QDate dateOf(const DateFields& fields, DateOrder order)
{
    if (fields.ordered)
        return fields.date;
    // Either branch may give an invalid QDate, such as one with month 13, which the readers then
    // pass to badDate.
    if (order == DateOrder::MonthFirst)
        return QDate(fields.year, fields.first, fields.second);
    return QDate(fields.year, fields.second, fields.first);
}

void badAmount(const QString& amount, int line, const QString& lineText, bool tooLarge)
{
    // This function never returns: it always throws StatementError, and when tooLarge is set the
    // message writes the limit with a dot as decimal.
    if (tooLarge)
        throw StatementError(QStringLiteral("The amount \"%1\" is beyond the largest amount the program keeps (%2).")
                                 .arg(amount, LargestStatementAmount.toPlainText(QLatin1Char('.'))),
                             line, lineText);
    throw StatementError(QStringLiteral("The amount \"%1\" does not read as an amount.").arg(amount), line, lineText);
}

void badDate(const QString& date, int line, const QString& lineText)
{
    throw StatementError(QStringLiteral("The date \"%1\" does not read as a date.").arg(date), line, lineText);
}

} // namespace transfers::bank

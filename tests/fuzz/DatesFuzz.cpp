// The date reader: parseDate in the seven display patterns, under any of
// Qt's locales, and dateFromStored.
//
// Input: byte 0 picks the pattern, bytes 1-2 the locale, bytes 3-5 a day of
// the years 1 to 9999; the rest is a text, read as UTF-8.

#include "FuzzSupport.h"

#include "budget/Dates.h"
#include "budget/Sqlite.h"

#include <QDate>
#include <QLocale>

#include <cstddef>
#include <cstdint>

namespace {

// Index 0 is the C locale (English names), then every locale Qt knows.
const QList<QLocale>& locales()
{
    static const QList<QLocale> all = [] {
        QList<QLocale> list{QLocale::c()};
        list += QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        return list;
    }();
    return all;
}

QString describe(const QString& pattern, const QLocale& locale, const QString& text)
{
    return QStringLiteral("pattern %1, locale %2, text %3").arg(pattern, locale.name(), fuzz::shown(text));
}

bool isStoredForm(const QString& text)
{
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[6] = {};
    for (std::size_t i = 0; i < 6 && i < size; ++i)
        head[i] = data[i];
    const QString pattern = budget::DateTypes().at(head[0] % 7);
    const QLocale locale = locales().at(((head[1] << 8) | head[2]) % locales().size());
    const QDate first(1, 1, 1);
    const qint64 days = ((head[3] << 16) | (head[4] << 8) | head[5]) % (first.daysTo(QDate(9999, 12, 31)) + 1);
    const QString text =
        size > 6 ? QString::fromUtf8(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6)) : QString();

    // Any day of the years the patterns can write is read back as itself.
    const QDate date = first.addDays(days);
    const QString written = budget::formatDate(date, pattern, locale);
    const std::optional<QDate> readBack = budget::parseDate(written, pattern, locale);
    FUZZ_REQUIRE(readBack && *readBack == date,
                 describe(pattern, locale, written) + QStringLiteral(" should read as ") + date.toString(Qt::ISODate)
                     + QStringLiteral(", read ") + (readBack ? readBack->toString(Qt::ISODate) : QStringLiteral("nothing")));
    const QString stored = budget::storedDate(date);
    FUZZ_REQUIRE(budget::dateFromStored(stored) == date, stored);

    // A text that is read gives a day of those years, and the day written
    // again in the same pattern reads as the same day.
    if (const std::optional<QDate> read = budget::parseDate(text, pattern, locale)) {
        FUZZ_REQUIRE(read->isValid() && read->year() >= 1 && read->year() <= 9999,
                     describe(pattern, locale, text) + QStringLiteral(" read as ") + read->toString(Qt::ISODate));
        const QString again = budget::formatDate(*read, pattern, locale);
        FUZZ_REQUIRE(budget::parseDate(again, pattern, locale) == read,
                     describe(pattern, locale, text) + QStringLiteral(", written again ") + fuzz::shown(again));
    }

    // The stored form is read exactly: a valid date is the text's own, and a
    // text of the stored form is refused only when it names no day.
    const QDate fromStored = budget::dateFromStored(text);
    if (fromStored.isValid() && isStoredForm(text.left(10)))
        FUZZ_REQUIRE(budget::storedDate(fromStored) == text.left(10),
                     fuzz::shown(text) + QStringLiteral(" read as ") + fromStored.toString(Qt::ISODate));
    if (isStoredForm(text.left(10))) {
        const QDate named(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        FUZZ_REQUIRE(fromStored == named, fuzz::shown(text));
    }
    return 0;
}

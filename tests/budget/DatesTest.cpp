/*
 * Checks the date helpers: the twelve stored English month names and their lookup, writing and
 * reading with each of the seven patterns under several locales, month names in the locale's
 * language, refusal of malformed text, the date forms written into statements, the locale's
 * decimal separator, and the four-month window that reaches back across a year end.
 */
#include "budget/Dates.h"

#include <gtest/gtest.h>

using namespace budget;

TEST(Dates, MonthNamesAreEnglishCapitals)
{
    EXPECT_EQ(MonthNames().size(), 12);
    EXPECT_EQ(MonthNames()[8], "SEPTEMBER");
    EXPECT_EQ(monthName(1), "JANUARY");
    EXPECT_EQ(MonthNumber("december"), 12);
    // Lookup ignores letter case but knows only the English names; any other word gives 0.
    EXPECT_EQ(MonthNumber("JANVIER"), 0);
}

TEST(Dates, EachPatternWritesTheDocumentedForm)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate fifthOfJanuary(1998, 1, 5);
    // One date, 5 January 1998, is written with each pattern in DateTypes order. Day 5 and month 1
    // are distinct one-digit numbers, so each expected text shows which fields a pattern pads.
    const char* expected[] = {"1-05-1998",       "05-01-1998",      "5-1-1998", "1998-01-05",
                              "5 January, 1998", "January 5, 1998", "5-Jan-1998"};
    ASSERT_EQ(DateTypes().size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(formatDate(fifthOfJanuary, DateTypes()[i], english), QString::fromUtf8(expected[i])) << i;
}

TEST(Dates, EveryPatternReadsBackTheSameDate)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    // Teso abbreviates May as English abbreviates March: "Mar".
    const QLocale teso(QLocale::Teso, QLocale::Uganda);
    // The dates cover one- and two-digit days and months, a leap day and the last day of a year.
    // Each is written and then read back under every locale and pattern.
    for (const QLocale& locale : {english, french, teso})
        for (const QDate date : {QDate(1998, 1, 5), QDate(2026, 12, 31), QDate(2024, 2, 29), QDate(2001, 9, 13),
                                 QDate(2028, 5, 3)})
            for (const QString& pattern : DateTypes()) {
                const QString text = formatDate(date, pattern, locale);
                EXPECT_EQ(parseDate(text, pattern, locale), date) << text.toStdString();
            }
}

TEST(Dates, FrenchMonthNamesWhileStoredNamesStayEnglish)
{
    const QLocale french(QLocale::French, QLocale::France);
    // Month names are written in the locale's language and read back whatever their letter case,
    // while monthName still gives the stored English form.
    EXPECT_EQ(formatDate(QDate(1998, 3, 5), "D MMMM, YYYY", french), "5 mars, 1998");
    EXPECT_EQ(parseDate("5 MARS, 1998", "D MMMM, YYYY", french), QDate(1998, 3, 5));
    EXPECT_EQ(monthName(3), "MARCH");
}

TEST(Dates, RefusesTextsThatAreNotDatesOfThePattern)
{
    // Refused: empty text, month 13, 30 February, a two-digit year, trailing characters and text
    // with no digits.
    for (const char* text : {"", "1998-13-01", "1998-02-30", "05-01-98", "1998-01-05x", "abc"})
        EXPECT_FALSE(parseDate(QString::fromUtf8(text), "YYYY-MM-DD").has_value()) << text;
    // Month 13 is refused even by a pattern whose month field has no padding.
    EXPECT_FALSE(parseDate("13-05-1998", "M-DD-YYYY").has_value());
}

TEST(Dates, StatementForms)
{
    // The lower bound pads the day to two digits; the upper bound does not and ends with a space.
    // For day 15 they differ only by that space, and for day 5 they differ as 05 against 5.
    EXPECT_EQ(statementLowerBound(QDate(1998, 3, 15)), "#3-15-1998#");
    EXPECT_EQ(statementUpperBound(QDate(1998, 3, 15)), "#3-15-1998# ");
    EXPECT_EQ(statementLowerBound(QDate(1998, 3, 5)), "#3-05-1998#");
    EXPECT_EQ(statementUpperBound(QDate(1998, 3, 5)), "#3-5-1998# ");
}

TEST(Dates, DecimalSeparatorOfTheLocale)
{
    EXPECT_EQ(localeDecimalSeparator(QLocale(QLocale::English)), QChar('.'));
    EXPECT_EQ(localeDecimalSeparator(QLocale(QLocale::French)), QChar(','));
}

TEST(Dates, MonthWindowCrossesTheYear)
{
    // The window starts at the given month and steps back one month at a time, so from February
    // 1998 it passes through January into December and November 1997.
    const auto window = ComputeMonthWindow(2, 1998);
    EXPECT_EQ(window[0], (MonthYear{2, 1998}));
    EXPECT_EQ(window[1], (MonthYear{1, 1998}));
    EXPECT_EQ(window[2], (MonthYear{12, 1997}));
    EXPECT_EQ(window[3], (MonthYear{11, 1997}));
}

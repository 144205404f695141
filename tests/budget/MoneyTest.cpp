/*
 * Checks the fixed-point Money type: building amounts from doubles, cents and raw units, parsing
 * text with either decimal separator, printing to two decimals or to the shortest form, and exact
 * sums, products and rounding to the cent. Since fromUnits(INT64_MAX) equals 922337203685477.5807,
 * four decimals are kept and a cent is 100 units. Refused text gives an empty optional, while
 * arithmetic leaving the int64 range throws std::overflow_error.
 */
#include "budget/Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using budget::Money;

TEST(Money, DisplayPatterns)
{
    struct Case { double value; QChar separator; const char* plain; const char* display; };
    // Halves go away from zero on both signs: 0.005 prints as 0.01 and -0.005 as -0.01, while
    // -0.004 rounds to zero and prints with no minus sign.
    const Case cases[] = {
        {0, '.', "0.00", "0.00$"},
        {1234.5, '.', "1234.50", "1234.50$"},
        {-3.456, '.', "-3.46", "-3.46$"},
        {12.5, ',', "12,50", "12,50$"},
        {0.005, '.', "0.01", "0.01$"},
        {-0.005, '.', "-0.01", "-0.01$"},
        {-0.004, '.', "0.00", "0.00$"},
    };
    for (const Case& c : cases) {
        const Money m = Money::fromDouble(c.value);
        EXPECT_EQ(m.toPlainText(c.separator), QString::fromUtf8(c.plain)) << c.value;
        EXPECT_EQ(m.toDisplayText(c.separator), QString::fromUtf8(c.display)) << c.value;
    }
}

TEST(Money, ParsesBothSeparatorsAndRefusesOtherText)
{
    EXPECT_EQ(Money::parse("12,5", ','), Money::fromCents(1250));
    EXPECT_EQ(Money::parse("12.5", ','), Money::fromCents(1250));
    EXPECT_EQ(Money::parse("-0.01"), Money::fromCents(-1));
    // The fifth decimal of 3.33335 is a half, so it rounds up to 3.3334, that is 33334 units.
    EXPECT_EQ(Money::parse("3.33335"), Money::fromUnits(33334));
    // 922337203685477.5808 is one unit past INT64_MAX, and the last negative amount rounds to
    // -922337203685478.0000, also past the range.
    for (const char* bad : {"", "abc", "1.2.3", "-", "1e5", "99999999999999999999", "922337203685477.5808",
                            "-922337203685477.99999"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
    // The largest amounts held.
    EXPECT_EQ(Money::parse("922337203685477.5807"), Money::fromUnits(INT64_MAX));
    EXPECT_EQ(Money::parse("-922337203685477.58069"), Money::fromUnits(-INT64_MAX));
}

TEST(Money, ExactArithmeticAndShortText)
{
    // Units add exactly, so 0.1 + 0.2 is exactly 0.3, unlike doubles.
    EXPECT_EQ((Money::parse("0.1").value() + Money::parse("0.2").value()), Money::parse("0.3").value());
    EXPECT_GT(Money::parse("80.01").value(), Money::parse("80").value());
    // 2.5 × 1.25 keeps all four decimals, 3.125, and toShortText drops trailing zeros.
    EXPECT_EQ((Money::parse("2.5").value() * Money::parse("1.25").value()).toShortText('.'), "3.125");
    EXPECT_EQ(Money::parse("17.50").value().toShortText(','), "17,5");
    EXPECT_EQ(Money::fromUnits(-33333).toShortText('.'), "-3.3333");
    EXPECT_THROW(Money::fromUnits(INT64_MAX) + Money::fromUnits(1), std::overflow_error);
}

// Every amount rounded to the cent rounds halves away from zero.
TEST(Money, ScaledToCentsRoundsHalvesAwayFromZero)
{
    struct Case { const char* amount; std::int64_t multiplier, divisor; const char* rounded; };
    // For example, 200.01 × 70 / 100 = 140.007, rounded to 140.01, and 10 / 3 = 3.333…, rounded to
    // 3.33.
    const Case cases[] = {
        {"0.15", 70, 100, "0.11"},   // 0.105
        {"-0.15", 70, 100, "-0.11"}, // -0.105
        {"0.05", 1, 2, "0.03"},      // 0.025
        {"0.07", 1, 2, "0.04"},      // 0.035
        {"0.0049", 1, 1, "0"},
        {"0.005", 1, 1, "0.01"},
        {"10", 1, 3, "3.33"},
        {"200.01", 70, 100, "140.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::parse(c.amount)->scaledToCents(c.multiplier, c.divisor), Money::parse(c.rounded).value())
            << c.amount << " * " << c.multiplier << " / " << c.divisor;
    EXPECT_THROW(Money::fromUnits(std::numeric_limits<std::int64_t>::max()).scaledToCents(2, 1), std::overflow_error);
}

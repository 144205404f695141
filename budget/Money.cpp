/*
 * Implements Money's arithmetic, parsing and text forms on its count of ten-thousandths. Any
 * operation that could leave the 64-bit range throws std::overflow_error, and each rounding, to
 * cents or after a product, goes through one half-away-from-zero division done in 128 bits.
 */
#include "budget/Money.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace budget {

namespace {

__extension__ typedef __int128 Int128;

[[noreturn]] void overflow() { throw std::overflow_error("The amount is out of range."); }

std::int64_t divideRoundingHalfAway(Int128 value, Int128 divisor)
{
    // Adds half the divisor in the value's direction, then lets division truncate toward zero:
    // 12350 / 100 gives 12400 / 100 = 124, and -12350 gives -124; every caller here passes a
    // positive divisor.
    const Int128 half = divisor / 2;
    const Int128 q = value >= 0 ? (value + half) / divisor : (value - half) / divisor;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        overflow();
    return std::int64_t(q);
}

} // namespace

Money Money::fromDouble(double value)
{
    const double scaled = std::round(value * Scale);
    // The limit sits just under the 64-bit maximum, so the cast below is always defined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        overflow();
    return Money(std::int64_t(scaled));
}

std::optional<Money> Money::parse(const QString& text, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        ++i;
    }
    Int128 whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++wholeDigits) {
        whole = whole * 10 + t[i].digitValue();
        // Checked after each digit, so whole × Scale can never pass the 64-bit maximum.
        if (whole > std::numeric_limits<std::int64_t>::max() / Scale)
            return std::nullopt;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < t.size() && (t[i] == decimalSeparator || t[i] == '.')) {
        for (++i; i < t.size() && t[i].isDigit(); ++i, ++fractionDigits) {
            // Four decimals are kept and the fifth rounds: "0.99995" gives 9999 + 1 = 10000, which
            // the sum below carries into the whole part as 1.0000; later digits are ignored.
            if (fractionDigits < 4)
                fraction = fraction * 10 + t[i].digitValue();
            else if (fractionDigits == 4 && t[i].digitValue() >= 5)
                fraction += 1; // round the fifth decimal, half away from zero
        }
    }
    // Refuses trailing text and input without any digit, such as "-" or "."; ".5" and "5." pass.
    if (i != t.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    for (int d = std::min(fractionDigits, 4); d < 4; ++d)
        fraction *= 10;
    // The largest whole part leaves room for only part of a fraction.
    const Int128 units = whole * Scale + fraction;
    if (units > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return Money(std::int64_t(negative ? -units : units));
}

Money Money::roundedToCents() const
{
    return Money(divideRoundingHalfAway(units_, 100) * 100);
}

Money Money::scaledToCents(std::int64_t multiplier, std::int64_t divisor) const
{
    // One rounding on the exact product: 10.00 (100000 units) × 1 / 3 gives 100000 / 300 = 333
    // cents, then 33300 units.
    const std::int64_t cents = divideRoundingHalfAway(Int128(units_) * multiplier, Int128(divisor) * 100);
    std::int64_t units;
    if (__builtin_mul_overflow(cents, std::int64_t(100), &units))
        overflow();
    return Money(units);
}

QString Money::toPlainText(QChar decimalSeparator) const
{
    // Rounded to cents before the sign is chosen, so -49 units (-0.0049) print "0.00" without a
    // minus.
    const std::int64_t cents = divideRoundingHalfAway(units_, 100);
    const std::uint64_t magnitude = cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
    QString text = QString::number(magnitude / 100) + decimalSeparator
        + QString::number(magnitude % 100).rightJustified(2, '0');
    return cents < 0 ? '-' + text : text;
}

QString Money::toDisplayText(QChar decimalSeparator) const
{
    return toPlainText(decimalSeparator) + '$';
}

QString Money::toShortText(QChar decimalSeparator) const
{
    // Exact, unlike the two-decimal forms: 175000 units give "17" and "5000", trimmed to "17.5".
    const std::uint64_t magnitude = units_ < 0 ? 0 - std::uint64_t(units_) : std::uint64_t(units_);
    QString text = QString::number(magnitude / Scale);
    QString fraction = QString::number(magnitude % Scale).rightJustified(4, '0');
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += decimalSeparator + fraction;
    return units_ < 0 ? '-' + text : text;
}

Money Money::operator+(Money other) const
{
    std::int64_t r;
    if (__builtin_add_overflow(units_, other.units_, &r))
        overflow();
    return Money(r);
}

Money Money::operator-(Money other) const
{
    std::int64_t r;
    if (__builtin_sub_overflow(units_, other.units_, &r))
        overflow();
    return Money(r);
}

Money Money::operator*(Money other) const
{
    // The product of two scaled values carries the scale twice, so it is divided once by Scale:
    // 2.5 × 1.5 is 25000 × 15000 / 10000 = 37500.
    return Money(divideRoundingHalfAway(Int128(units_) * other.units_, Scale));
}

} // namespace budget

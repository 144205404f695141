#pragma once

#include <QChar>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace budget {

// An exact amount: a signed count of ten-thousandths (12.34 is 123400),
// the form in which budget files store every amount.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents * 100); }
    // Nearest ten-thousandth of a double; for values already known to be amounts.
    static Money fromDouble(double value);

    // Reads "123.45", "-3,5", "0" with the given decimal separator (a full
    // stop is always accepted as well). No grouping, no currency sign.
    static std::optional<Money> parse(const QString& text, QChar decimalSeparator = QChar('.'));

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return double(units_) / Scale; }
    constexpr bool isZero() const { return units_ == 0; }

    // Rounded to the cent, halves away from zero.
    Money roundedToCents() const;
    // This amount × multiplier / divisor (divisor > 0), rounded to the cent
    // as every amount shown or stored with two decimals is: halves away
    // from zero. Throws std::overflow_error when out of range.
    Money scaledToCents(std::int64_t multiplier, std::int64_t divisor) const;

    // "0.00": at least one digit, two decimals, the given separator, no grouping.
    QString toPlainText(QChar decimalSeparator) const;
    // "0.00$": the plain form followed by a dollar sign.
    QString toDisplayText(QChar decimalSeparator) const;
    // Shortest exact text: no trailing zeros ("17", "17.5", "3.3333").
    QString toShortText(QChar decimalSeparator) const;

    constexpr Money operator-() const { return Money(-units_); }
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    // Product kept to four decimals (rounded half away from zero).
    Money operator*(Money other) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

} // namespace budget

/*
 * Runs a four-function calculator over text: a display string, a pending operator and an
 * accumulator held as budget::Money. press sends each character to its handler and turns any
 * std::exception thrown on the way into Outcome::Failed, keeping the exception's message.
 * Addition, subtraction and multiplication go through Money. Division goes through double, so the
 * display can hold many decimals or an exponent, which displayValue and enterKey read back. Enter
 * rounds to the cent and formats the absolute value with two decimals; a text longer than nine
 * characters is TooLarge.
 */
#include "expenses/CalculatorEngine.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace expenses {

namespace {

bool isOperator(QChar c) { return c == '/' || c == '*' || c == '-' || c == '+'; }

} // namespace

// Rounds in place and also returns the new value. For example, 2.675 is stored just below 2.675,
// so amount * 100 is 267.4999…; trimming to six decimals gives 267.5, which rounds to 268, so the
// result is 2.68. Anything beyond int32 cents (2147483647, that is 21474836.47) throws.
double RoundToCents(double& amount)
{
    double scaled = amount * 100.0;
    // Drop the binary representation's noise so that decimal halves are halves.
    scaled = std::round(scaled * 1e6) / 1e6;
    if (!std::isfinite(scaled) || scaled > double(std::numeric_limits<std::int32_t>::max())
        || scaled < double(std::numeric_limits<std::int32_t>::min()))
        throw std::overflow_error("Overflow: the amount is too large to be rounded to the cent.");
    // Halves away from zero, as every amount is rounded to the cent.
    const double cents = std::round(scaled);
    amount = cents / 100.0;
    return amount;
}

// The display starts as "0" followed by the separator, for example "0,".
CalculatorEngine::CalculatorEngine(QChar separator) : separator_(separator), display_(QStringLiteral("0") + separator)
{
}

CalculatorEngine::Outcome CalculatorEngine::press(QChar key)
{
    try {
        if (key == Escape)
            return Outcome::Cancelled;
        // Characters that match no branch, such as letters, change nothing and return Continue.
        if (key == ',' || key == '.')
            separatorKey();
        else if (key.isDigit() && key.unicode() < 128)
            digitKey(key);
        else if (isOperator(key))
            operatorKey(key);
        else if (key == Enter)
            return enterKey();
    } catch (const std::exception& error) {
        failure_ = QString::fromStdString(error.what());
        return Outcome::Failed;
    }
    return Outcome::Continue;
}

void CalculatorEngine::separatorKey()
{
    if (separatorAllowed_ && isPlaceholder()) {
        separatorAllowed_ = false;
    } else if (separatorAllowed_) {
        if (startNewEntry_) {
            display_ = QStringLiteral("0");
            startNewEntry_ = false;
        }
        display_ += separator_;
        operatorLast_ = false;
        separatorAllowed_ = false;
    }
}

void CalculatorEngine::digitKey(QChar digit)
{
    // After an operator, the next digit replaces the display: for example, after "12+", pressing 3
    // shows "3".
    if ((isPlaceholder() && separatorAllowed_) || startNewEntry_) {
        display_.clear();
        startNewEntry_ = false;
    }
    display_ += digit;
    operatorLast_ = false;
}

void CalculatorEngine::operatorKey(QChar op)
{
    // A second operator in a row only replaces the pending one; nothing is computed.
    if (operatorLast_) {
        pendingOperator_ = QString(op);
        operationLine_ = display_ + ' ' + op;
        return;
    }
    if (accumulatorSet_)
        operationLine_ = accumulator_.toShortText(separator_) + ' ' + pendingOperator_ + ' ' + display_
            + QStringLiteral(" =");
    else
        operationLine_ = display_ + ' ' + op;
    operatorLast_ = true;
    // Chaining evaluates the pending operation first: after 2 + 3, pressing * puts 5 in the
    // display and the accumulator, and * becomes pending.
    if (accumulatorSet_) {
        display_ = computed();
        accumulator_ = displayValue();
    } else {
        accumulator_ = displayValue();
        accumulatorSet_ = true;
    }
    pendingOperator_ = QString(op);
    separatorAllowed_ = true;
    startNewEntry_ = true;
}

CalculatorEngine::Outcome CalculatorEngine::enterKey()
{
    if (!pendingOperator_.isEmpty())
        display_ = computed();
    // Read as a double: a quotient's display may carry more decimals than money holds.
    bool ok = false;
    // If the display fails to parse as a double, displayValue is used instead, and it throws when
    // that fails too.
    double value = QString(display_).replace(separator_, QChar('.')).toDouble(&ok);
    if (!ok)
        value = displayValue().toDouble();
    RoundToCents(value);
    // The sign is dropped, so for example -4 is written as "4,00". Ten characters, such as
    // "1234567,89", give TooLarge, so the largest accepted amount is 999999.99.
    const QString text = QString::number(std::fabs(value), 'f', 2).replace(QChar('.'), separator_);
    if (text.size() > 9)
        return Outcome::TooLarge;
    result_ = text;
    return Outcome::Accepted;
}

QString CalculatorEngine::computed() const
{
    const budget::Money value = displayValue();
    if (pendingOperator_ == QStringLiteral("+"))
        return (accumulator_ + value).toShortText(separator_);
    if (pendingOperator_ == QStringLiteral("-"))
        return (accumulator_ - value).toShortText(separator_);
    if (pendingOperator_ == QStringLiteral("*"))
        return (accumulator_ * value).toShortText(separator_);
    if (pendingOperator_ == QStringLiteral("/")) {
        const double divisor = QString(display_).replace(separator_, QChar('.')).toDouble();
        // A zero divisor throws; press turns the exception into Failed with the message "Division
        // by zero."
        if (divisor == 0.0)
            throw std::domain_error("Division by zero.");
        const double quotient = accumulator_.toDouble() / divisor;
        if (!std::isfinite(quotient))
            throw std::overflow_error("The amount is out of range.");
        // Fifteen significant digits: for example 10 / 3 gives "3,33333333333333" with ',' as
        // separator, and very large or small quotients take an exponent form.
        return QString::number(quotient, 'g', 15).replace(QChar('.'), separator_);
    }
    // With no pending operator, the display is returned unchanged.
    return display_;
}

budget::Money CalculatorEngine::displayValue() const
{
    if (const std::optional<budget::Money> value = budget::Money::parse(display_, separator_))
        return *value;
    // A quotient written with an exponent.
    bool ok = false;
    // Reached for exponent forms such as "1e+20" that Money::parse rejects; text that is not a
    // number throws, which press reports as Failed.
    const double value = QString(display_).replace(separator_, QChar('.')).toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("The display does not hold a number.");
    return budget::Money::fromDouble(value);
}

} // namespace expenses

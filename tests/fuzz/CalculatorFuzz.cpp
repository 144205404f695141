// The calculator's state machine (CalculatorEngine).
//
// Input: byte 0 picks the separator ('.' and ',' as themselves) and, with
// its high bit, the form of the rest. In the free form every byte is a key
// (the calculator's keys as themselves, 'E' Enter, 'X' Esc, other bytes
// keys or characters it ignores); each outcome other than Continue closes
// the window, and the next key goes to a new one. In the sums form the bytes
// make amounts joined by +, - and *, ended by Enter, and the result is
// checked against the same sums done exactly.

#include "FuzzSupport.h"

#include "budget/AmountText.h"
#include "budget/Money.h"
#include "expenses/CalculatorEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

using expenses::CalculatorEngine;
using Outcome = CalculatorEngine::Outcome;

namespace {

__extension__ typedef __int128 Int128;

constexpr Int128 Int64Max = std::numeric_limits<std::int64_t>::max();

QString describe(const QString& keys, Outcome outcome, const CalculatorEngine& engine)
{
    return QStringLiteral("keys %1 -> outcome %2, display %3, result %4, failure %5")
        .arg(fuzz::shown(keys))
        .arg(int(outcome))
        .arg(fuzz::shown(engine.display()), fuzz::shown(engine.result()), engine.failure());
}

// What every outcome promises: an accepted result has the amount form of
// the amount boxes and reads as an amount; a failure says why.
void checkOutcome(const QString& keys, Outcome outcome, const CalculatorEngine& engine, QChar separator)
{
    FUZZ_REQUIRE(!engine.display().isEmpty(), describe(keys, outcome, engine));
    if (outcome == Outcome::Accepted) {
        FUZZ_REQUIRE(budget::isAmountText(engine.result(), separator), describe(keys, outcome, engine));
        FUZZ_REQUIRE(budget::Money::parse(engine.result(), separator), describe(keys, outcome, engine));
    }
    if (outcome == Outcome::Failed)
        FUZZ_REQUIRE(!engine.failure().isEmpty(), describe(keys, outcome, engine));
}

// A byte as a key: the calculator's own keys as themselves ('E' is Enter,
// 'X' Esc), other bytes one of the keys or of the characters it ignores.
QChar keyOf(std::uint8_t b)
{
    static const QString own = QStringLiteral("0123456789,.+-*/");
    if (own.contains(QLatin1Char(char(b))))
        return QLatin1Char(char(b));
    if (b == 'E' || b == '\r')
        return CalculatorEngine::Enter;
    if (b == 'X' || b == 0x1b)
        return CalculatorEngine::Escape;
    static const QChar others[] = {
        u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u',', u'.', u'+', u'-', u'*', u'/',
        CalculatorEngine::Enter, CalculatorEngine::Escape, u'=', u' ', u'e',
        QChar(0x0663) /* ARABIC-INDIC DIGIT THREE */, QChar(0x066B) /* ARABIC DECIMAL SEPARATOR */,
    };
    return others[b % std::size(others)];
}

void freeForm(const std::uint8_t* data, std::size_t size, QChar separator)
{
    CalculatorEngine engine(separator);
    QString pressed;
    for (std::size_t i = 0; i < size; ++i) {
        const QChar key = keyOf(data[i]);
        pressed += key;
        const Outcome outcome = engine.press(key);
        checkOutcome(pressed, outcome, engine, separator);
        if (outcome != Outcome::Continue) {
            engine = CalculatorEngine(separator);
            pressed.clear();
        }
    }
}

// Half away from zero, as money rounds its products and the calculator its
// result to the cent.
Int128 divideHalfAway(Int128 value, Int128 divisor)
{
    return value >= 0 ? (value + divisor / 2) / divisor : (value - divisor / 2) / divisor;
}

QString centsText(Int128 cents, QChar separator)
{
    const auto c = std::uint64_t(cents);
    return QString::number(c / 100) + separator + QString::number(c % 100).rightJustified(2, u'0');
}

void sums(FuzzedDataProvider& in, QChar separator)
{
    CalculatorEngine engine(separator);
    QString pressed;
    Outcome outcome = Outcome::Continue;
    const auto press = [&](QChar key) {
        pressed += key;
        if (outcome == Outcome::Continue) {
            outcome = engine.press(key);
            checkOutcome(pressed, outcome, engine, separator);
        }
    };

    // The exact value in ten-thousandths; nullopt once the amounts leave
    // what money holds.
    std::optional<Int128> value = 0;
    const int operands = in.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < operands; ++i) {
        QChar op;
        if (i > 0) {
            op = QChar(u"+-*"[in.ConsumeIntegralInRange<int>(0, 2)]);
            press(op);
        }
        // The whole part: small, or near the largest that money holds.
        std::int64_t whole = in.ConsumeIntegralInRange<std::int64_t>(0, 999999);
        if (in.ConsumeBool())
            whole = 922337203685477 + in.ConsumeIntegralInRange<std::int64_t>(-3, 3);
        const int decimals = in.ConsumeIntegralInRange<int>(0, 4);
        const int fraction = in.ConsumeIntegralInRange<int>(0, 9999);
        QString typed = QString::number(whole);
        Int128 units = Int128(whole) * 10000;
        if (decimals > 0) {
            const QString digits = QString::number(fraction).rightJustified(4, u'0').left(decimals);
            typed += separator + digits;
            units += Int128(digits.toInt()) * [&] {
                int scale = 1;
                for (int d = decimals; d < 4; ++d)
                    scale *= 10;
                return scale;
            }();
        }
        for (const QChar key : typed)
            press(key == separator ? QChar(u'.') : key);
        if (!value)
            continue;
        // The first amount reaches money only when an operator follows.
        if (units > Int64Max && (i > 0 || operands > 1))
            value.reset();
        else if (i == 0)
            value = units;
        else if (op == u'+')
            value = *value + units;
        else if (op == u'-')
            value = *value - units;
        else
            value = divideHalfAway(*value * units, 10000);
        if (value && (*value > Int64Max || *value < -Int64Max))
            value.reset();
    }
    press(CalculatorEngine::Enter);

    const QString seen = describe(pressed, outcome, engine);
    if (!value) {
        FUZZ_REQUIRE(outcome == Outcome::Failed, seen);
        return;
    }
    // Rounded to the cent, halves away from zero, within the 32-bit range of
    // cents; then the sign is dropped.
    if (*value > Int128(std::numeric_limits<std::int32_t>::max()) * 100
        || *value < Int128(std::numeric_limits<std::int32_t>::min()) * 100) {
        FUZZ_REQUIRE(outcome == Outcome::Failed, seen);
        return;
    }
    const Int128 magnitude = *value < 0 ? -*value : *value;
    const QString expected = centsText(divideHalfAway(magnitude, 100), separator);
    if (expected.size() > 9) {
        FUZZ_REQUIRE(outcome == Outcome::TooLarge, seen);
        return;
    }
    FUZZ_REQUIRE(outcome == Outcome::Accepted && engine.result() == expected,
                 seen + QStringLiteral(", expected ") + expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // '.' and ',' as themselves, the Arabic decimal separator for 'a'.
    static const QChar separators[] = {QLatin1Char('.'), QLatin1Char(','), QChar(0x066B)};
    const std::uint8_t b = data[0] & 0x7f;
    const QChar separator = b == '.' ? separators[0] : b == ',' ? separators[1] : b == 'a' ? separators[2]
                                                                                              : separators[b % 3];
    if (data[0] & 0x80) {
        FuzzedDataProvider in(data + 1, size - 1);
        sums(in, separator);
    } else {
        freeForm(data + 1, size - 1, separator);
    }
    return 0;
}

// The cash-register rule of the amount boxes (applyAmountKey) and the
// amount form (isAmountText).
//
// Input, readable when written by hand: byte 0 is the separator ('.' or
// ','; another byte picks one of four), then the box's text up to a '|'
// (digits and the separator as themselves), then three bytes for the caret,
// the selection's start and its length ('0' to '9' stand for 0 to 9), then
// the keys: digits, 'B' for Backspace, 'D' for Delete, any other byte a
// typed character (a byte from 0x80 takes the next one with it).

#include "FuzzSupport.h"

#include "budget/AmountText.h"
#include "budget/Money.h"

#include <cstddef>
#include <cstdint>
#include <optional>

using budget::AmountField;
using budget::AmountKey;

namespace {

QString describe(const AmountField& box)
{
    return QStringLiteral("%1 caret %2 selection %3+%4")
        .arg(fuzz::shown(box.text))
        .arg(box.cursor)
        .arg(box.selectionStart)
        .arg(box.selectionLength);
}

QString describe(const AmountKey& key)
{
    switch (key.kind) {
    case AmountKey::Kind::Backspace: return QStringLiteral("Backspace");
    case AmountKey::Kind::Delete: return QStringLiteral("Delete");
    case AmountKey::Kind::Character: break;
    }
    return QStringLiteral("key ") + fuzz::shown(QString(key.character));
}

// The amount of an amount text, in cents.
std::int64_t centsOf(const QString& text, QChar separator)
{
    const std::optional<budget::Money> money = budget::Money::parse(text, separator);
    FUZZ_REQUIRE(money && money->roundedToCents() == *money,
                 fuzz::shown(text) + QStringLiteral(" has the amount form but is no amount in cents"));
    return money->units() / 100;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QChar separators[] = {QLatin1Char('.'), QLatin1Char(','), QChar(0x066B), QLatin1Char('\'')};
    const std::uint8_t separatorByte = data[0];
    const QChar separator = separatorByte == '.' || separatorByte == ',' ? QLatin1Char(char(separatorByte))
                                                                         : separators[separatorByte % 4];
    std::size_t at = 1;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };

    // A box as the widget may hold it: mostly digits and the separator, and
    // anything pasted; the caret and the selection inside the text.
    AmountField box;
    while (at < size && data[at] != '|') {
        const std::uint8_t b = next();
        if (box.text.size() < 12)
            box.text += b == separatorByte ? separator : b < 0x80 ? QChar(QLatin1Char(char(b))) : QChar(0x600 + b);
    }
    ++at; // the '|'
    const auto number = [&](int range) {
        const std::uint8_t b = next();
        return (b >= '0' && b <= '9' ? b - '0' : b) % (range + 1);
    };
    const int length = int(box.text.size());
    box.cursor = number(length);
    box.selectionStart = number(length);
    box.selectionLength = number(length - box.selectionStart);

    // An amount reads as money and is written back the same, leading zeros aside.
    if (budget::isAmountText(box.text, separator)) {
        const QString written = budget::Money::fromCents(centsOf(box.text, separator)).toPlainText(separator);
        FUZZ_REQUIRE(written == box.text || (box.text.startsWith(QLatin1Char('0')) && box.text.size() > 4),
                     fuzz::shown(box.text) + QStringLiteral(" written back as ") + fuzz::shown(written));
    }

    while (at < size) {
        const std::uint8_t b = next();
        AmountKey key = AmountKey::typed(QLatin1Char(char(b)));
        if (b == 'B')
            key = AmountKey::backspace();
        else if (b == 'D')
            key = AmountKey::del();
        else if (b >= 0x80)
            key = AmountKey::typed(QChar(char16_t(b << 8 | next())));

        const std::optional<AmountField> after = budget::applyAmountKey(box, key, separator);
        const auto step = [&] {
            return describe(box) + QStringLiteral(", ") + describe(key) + QStringLiteral(", separator ")
                + fuzz::shown(QString(separator)) + QStringLiteral(" -> ")
                + (after ? describe(*after) : QStringLiteral("refused"));
        };

        // Only digits, Backspace and Delete are taken.
        if (key.kind == AmountKey::Kind::Character && !isAsciiDigit(key.character))
            FUZZ_REQUIRE(!after, step());
        if (after) {
            FUZZ_REQUIRE(after->cursor >= 0 && after->cursor <= after->text.size() && after->selectionLength == 0,
                         step());
            FUZZ_REQUIRE(after->text.size() <= std::max<qsizetype>(budget::AmountMaxLength, box.text.size()), step());
        }

        // An empty box or an amount, with nothing selected, stays an amount:
        // a digit is appended to the cents (refused in a full box), Backspace
        // and Delete drop the last one.
        const bool amount = budget::isAmountText(box.text, separator);
        if ((amount || box.text.isEmpty()) && box.selectionLength == 0) {
            const std::int64_t cents = amount ? centsOf(box.text, separator) : 0;
            std::optional<std::int64_t> expected;
            if (key.kind == AmountKey::Kind::Character && isAsciiDigit(key.character)) {
                if (box.text.size() < budget::AmountMaxLength)
                    expected = cents * 10 + key.character.digitValue();
            } else if (key.kind != AmountKey::Kind::Character && amount) {
                expected = cents / 10;
            }
            if (expected) {
                FUZZ_REQUIRE(after && budget::isAmountText(after->text, separator), step());
                FUZZ_REQUIRE(centsOf(after->text, separator) == *expected, step());
                // An amount typed from an empty box is written as the
                // program writes amounts.
                if (box.text.isEmpty() || box.text == budget::Money::fromCents(cents).toPlainText(separator))
                    FUZZ_REQUIRE(after->text == budget::Money::fromCents(*expected).toPlainText(separator), step());
            } else {
                // Another character, a digit in a full box, Backspace or
                // Delete in an empty one.
                FUZZ_REQUIRE(!after, step());
            }
        }
        if (after)
            box = *after;
    }
    return 0;
}

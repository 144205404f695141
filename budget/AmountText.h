#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace budget {

// What an amount box holds: its text, the caret and the selected part.
struct AmountField {
    QString text;
    int cursor = 0;
    int selectionStart = 0;
    int selectionLength = 0;

    friend bool operator==(const AmountField&, const AmountField&) = default;
};

// A key given to an amount box: a typed character, Backspace or Delete.
struct AmountKey {
    enum class Kind { Character, Backspace, Delete };
    Kind kind = Kind::Character;
    QChar character;

    static AmountKey typed(QChar c) { return {Kind::Character, c}; }
    static AmountKey backspace() { return {Kind::Backspace, {}}; }
    static AmountKey del() { return {Kind::Delete, {}}; }
};

inline constexpr int AmountMaxLength = 9;

// The cash-register rule of the amount boxes: digits enter at the right end,
// the separator stays before the last two digits, Backspace and Delete drop
// the last digit. Gives the box after the key, or nullopt when the key is
// refused and the box stays as it was. Outside the rule's lengths a digit or
// Backspace acts as in an ordinary text box (at the caret, replacing the
// selection, refused in a full box).
std::optional<AmountField> applyAmountKey(const AmountField& box, AmountKey key, QChar separator);

// Whether `text` has the amount form: one to six digits, the separator, two digits.
bool isAmountText(const QString& text, QChar separator);

} // namespace budget

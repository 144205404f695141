/*
 * Applies one key at a time to an amount box under a cash-register rule, and tests whether a text
 * has the amount form. applyAmountKey picks a branch by the text's length and by a leading "0"
 * plus separator. It rebuilds the text from single characters taken with at and returns it through
 * replaced, with the caret and selection reset. Outside the rule's lengths it falls back to
 * ordinaryInsert or ordinaryBackspace, which do respect the caret and the selection.
 */
#include "budget/AmountText.h"

#include <algorithm>

namespace budget {

namespace {

// The i-th character counted from 1, or the empty text past either end.
QString at(const QString& text, qsizetype i)
{
    return i >= 1 && i <= text.size() ? QString(text[i - 1]) : QString();
}

// A text replaced by the rule: the caret goes to the start of the box.
AmountField replaced(const QString& text) { return {text, 0, 0, 0}; }

bool hasSelection(const AmountField& box) { return box.selectionLength > 0; }

std::optional<AmountField> ordinaryInsert(const AmountField& box, QChar c)
{
    AmountField result = box;
    int position = box.cursor;
    // A selection is replaced even in a full box; only an insert with no selection is refused at
    // AmountMaxLength.
    if (hasSelection(box)) {
        result.text.remove(box.selectionStart, box.selectionLength);
        position = box.selectionStart;
    } else if (box.text.size() >= AmountMaxLength) {
        return std::nullopt;
    }
    position = std::clamp(position, 0, int(result.text.size()));
    result.text.insert(position, c);
    result.cursor = position + 1;
    result.selectionStart = result.selectionLength = 0;
    return result;
}

std::optional<AmountField> ordinaryBackspace(const AmountField& box)
{
    AmountField result = box;
    if (hasSelection(box)) {
        result.text.remove(box.selectionStart, box.selectionLength);
        result.cursor = box.selectionStart;
    } else if (box.cursor > 0 && box.cursor <= box.text.size()) {
        result.text.remove(box.cursor - 1, 1);
        result.cursor = box.cursor - 1;
    } else {
        return std::nullopt;
    }
    result.selectionStart = result.selectionLength = 0;
    return result;
}

} // namespace

std::optional<AmountField> applyAmountKey(const AmountField& box, AmountKey key, QChar separator)
{
    const QString& t = box.text;
    const qsizetype n = t.size();
    const QString s(separator);
    const QString zeroSep = QStringLiteral("0") + s;

    switch (key.kind) {
    case AmountKey::Kind::Character: {
        const QChar d = key.character;
        if (d < QChar('0') || d > QChar('9'))
            return std::nullopt;
        // With separator ',', typing 5, 7, 3 and 2 into an empty box gives 0,05, then 0,57, 5,73
        // and 57,32. At length 9 a digit reaches ordinaryInsert, which refuses it when there is no
        // selection.
        if (n == 0)
            return replaced(zeroSep + '0' + d);
        if (t.startsWith(zeroSep + '0'))
            return replaced(zeroSep + at(t, 4) + d);
        if (t.startsWith(zeroSep))
            return replaced(at(t, 3) + s + at(t, 4) + d);
        if (n >= 4 && n <= 8)
            return replaced(t.left(n - 3) + at(t, n - 1) + s + at(t, n) + d);
        return ordinaryInsert(box, d);
    }
    case AmountKey::Kind::Backspace:
    case AmountKey::Kind::Delete:
        // Drops the last digit and moves the separator left: 57,32 gives 5,73, then 0,57, 0,05 and
        // 0,00, and the length-4 branch returns 0,00 again.
        if (n >= 5 && n <= 9)
            return replaced(t.left(n - 4) + s + at(t, n - 3) + at(t, n - 1));
        if (n == 4)
            return replaced(zeroSep + at(t, 1) + at(t, 3));
        // Delete outside lengths 4 to 9 is refused.
        if (key.kind == AmountKey::Kind::Backspace)
            return ordinaryBackspace(box);
        return std::nullopt;
    }
    return std::nullopt;
}

bool isAmountText(const QString& text, QChar separator)
{
    const qsizetype n = text.size();
    if (n < 4 || n > 9 || text[n - 3] != separator)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (i != n - 3 && !(text[i] >= QChar('0') && text[i] <= QChar('9')))
            return false;
    return true;
}

} // namespace budget

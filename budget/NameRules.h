#pragma once

#include <QString>

namespace budget {

// Names of categories, payment modes, stores and cities are at most this
// many characters, as the file counts them (characterCount).
inline constexpr int MaxNameLength = 50;

// What keeps a text from being a category or payment-mode name.
enum class NameFault {
    None,
    ControlCharacter,
    TooLong,
    // Other programs write these names between apostrophes in the statements
    // they build on a budget. (This program binds every value.)
    Apostrophe,
};

// The first fault of `name` as a category or payment-mode name, in the order
// the person is told of them; None for an acceptable name (an empty one too:
// the callers take it for a cancelled prompt).
NameFault nameFault(const QString& name);

// True when `text` holds code 39, the plain apostrophe.
bool holdsApostrophe(const QString& text);

// True when `text` holds a control character (NUL, a line break, a tab,
// DEL...). Names holding one are refused: they cannot be shown, and a
// leading NUL hides the rest of a name from other programs.
bool holdsControlCharacter(const QString& text);

// True when `text` holds a control character other than a line break or a
// tab: the test for texts of several lines, such as descriptions.
bool holdsControlCharacterBesidesLayout(const QString& text);

// The length of a text as the budget file counts it (SQLite's length()):
// in characters, so that one outside the 16-bit range counts once.
qsizetype characterCount(const QString& text);

// The first `count` characters of `text`, counted as characterCount does:
// a character outside the 16-bit range is never cut in two.
QString firstCharacters(const QString& text, qsizetype count);

} // namespace budget

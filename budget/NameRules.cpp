/*
 * Checks and measures name texts by Unicode character rather than by 16-bit unit, so that lengths
 * and cuts agree with characterCount.
 */
#include "budget/NameRules.h"

#include <QList>

#include <algorithm>

namespace budget {

bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool holdsControlCharacterBesidesLayout(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t');
    });
}

NameFault nameFault(const QString& name)
{
    // Faults are tested in this fixed order, so a name both too long and holding an apostrophe
    // reports TooLong.
    if (holdsControlCharacter(name))
        return NameFault::ControlCharacter;
    if (characterCount(name) > MaxNameLength)
        return NameFault::TooLong;
    if (holdsApostrophe(name))
        return NameFault::Apostrophe;
    return NameFault::None;
}

bool holdsApostrophe(const QString& text) { return text.contains(QLatin1Char('\'')); }

qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }

QString firstCharacters(const QString& text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype taken = 0; taken < count && units < text.size(); ++taken)
        units += text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate() ? 2 : 1;
    return text.left(units);
}

} // namespace budget

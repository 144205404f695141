#include "budget/NameRules.h"

#include <QList>

#include <algorithm>

namespace budget {

bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }

} // namespace budget

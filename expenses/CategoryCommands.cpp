#include "expenses/CategoryCommands.h"

#include "budget/Categories.h"
#include "budget/Modes.h"

#include <sqlite3.h>

namespace expenses {

namespace {

const QString Information = QStringLiteral("Information");

template <typename Add>
NameResult addNamed(const QString& answer, Add add)
{
    if (answer.isEmpty())
        return {NameOutcome::Cancelled, {}};
    if (answer.size() > MaxNameLength)
        return {NameOutcome::TooLong, {}};
    if (HasApostrophe(answer))
        return {NameOutcome::Apostrophe, {}};
    try {
        add(answer);
    } catch (const budget::DbError& error) {
        if ((error.code() & 0xff) == SQLITE_CONSTRAINT)
            return {NameOutcome::Duplicate, {}};
        return {NameOutcome::Failed, error.description()};
    }
    return {NameOutcome::Added, {}};
}

} // namespace

bool HasApostrophe(const QString& text) { return text.contains(QChar('\'')); }

NameResult addCategoryNamed(const budget::Database& db, const QString& answer)
{
    return addNamed(answer, [&db](const QString& name) { budget::addCategory(db, name); });
}

NameResult addModeNamed(const budget::Database& db, const QString& answer)
{
    return addNamed(answer, [&db](const QString& name) { budget::addMode(db, name); });
}

std::optional<Notice> categoryNotice(const NameResult& result)
{
    using platform::MessageIcon;
    switch (result.outcome) {
    case NameOutcome::Cancelled:
    case NameOutcome::Added:
        return std::nullopt;
    case NameOutcome::TooLong:
        return Notice{MessageIcon::Error, Information, QStringLiteral("Your new category is too long.")};
    case NameOutcome::Apostrophe:
        return Notice{MessageIcon::Information, Information,
                      QStringLiteral("You cannot put of an apostrophe in your category.")};
    case NameOutcome::Duplicate:
        return Notice{MessageIcon::Information, Information, QStringLiteral("You cannot add the same category twice.")};
    case NameOutcome::Failed:
        return Notice{MessageIcon::Information, Information, result.failure};
    }
    return std::nullopt;
}

std::optional<Notice> modeNotice(const NameResult& result)
{
    using platform::MessageIcon;
    switch (result.outcome) {
    case NameOutcome::Cancelled:
    case NameOutcome::Added:
        return std::nullopt;
    case NameOutcome::TooLong:
        return Notice{MessageIcon::Information, Information, QStringLiteral("Your new payment mode is too long.")};
    case NameOutcome::Apostrophe:
        return Notice{MessageIcon::Information, Information,
                      QStringLiteral("You cannot put of an apostrophe in your payment mode.")};
    case NameOutcome::Duplicate:
        return Notice{MessageIcon::Information, Information,
                      QStringLiteral("You cannot add the same payment mode twice.")};
    case NameOutcome::Failed:
        return Notice{MessageIcon::Information, Information, result.failure};
    }
    return std::nullopt;
}

QString eraseCategoryQuestion(const QString& category)
{
    return QStringLiteral("Do you want the category  ") + category + QStringLiteral("  to be erased from the list?");
}

QString eraseModeQuestion(const QString& mode)
{
    return QStringLiteral("Do you want the mode  ") + mode + QStringLiteral("  to be erased from the list?");
}

} // namespace expenses

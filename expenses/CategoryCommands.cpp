/*
 * Turns the answer to the "add a name" prompt into a NameResult, then into the message box that
 * tells it, with the same steps for categories and payment modes. An empty answer cancels. The
 * budget's name rules come next, and only then the add itself, whose exceptions are sorted into
 * outcomes. categoryNotice and modeNotice pass their own refusal texts to one shared mapping, so
 * the two vocabularies differ only in wording and in the icon of the length message.
 */
#include "expenses/CategoryCommands.h"

#include "budget/Categories.h"
#include "budget/Modes.h"
#include "budget/NameRules.h"

namespace expenses {

namespace {

// The title of every notice, whatever the outcome.
const QString Information = QStringLiteral("Information");

// `add` is any callable that stores the name; the budget call differs between categories and modes
// but the checks and the outcome sorting are shared.
template <typename Add>
NameResult addNamed(const QString& answer, Add add)
{
    // Tested before the name rules, so an empty answer never reaches budget::nameFault and always
    // reads as Cancelled, not as a refusal.
    if (answer.isEmpty())
        return {NameOutcome::Cancelled, {}};
    // budget::nameFault reports a single fault, so when a name breaks several rules the one shown
    // is the one nameFault picks.
    switch (budget::nameFault(answer)) {
    case budget::NameFault::ControlCharacter:
        return {NameOutcome::ControlCharacter, {}};
    case budget::NameFault::TooLong:
        return {NameOutcome::TooLong, {}};
    case budget::NameFault::Apostrophe:
        return {NameOutcome::Apostrophe, {}};
    case budget::NameFault::None:
        break;
    }
    // Only these two exception types are caught here; any other exception from `add` reaches the
    // caller unchanged.
    try {
        add(answer);
    } catch (const budget::NameConflict&) {
        return {NameOutcome::Duplicate, {}};
    } catch (const budget::DbError& error) {
        // A failure that already raised the damaged-budget notice goes up as it is, so the user is
        // not told twice.
        if (error.damageAnnounced())
            throw; // the damaged-budget notice tells it
        return {NameOutcome::Failed, error.description()};
    }
    return {NameOutcome::Added, {}};
}

} // namespace

NameResult addCategoryNamed(const budget::Database& db, const QString& answer)
{
    return addNamed(answer, [&db](const QString& name) { budget::addCategory(db, name); });
}

NameResult addModeNamed(const budget::Database& db, const QString& answer)
{
    return addNamed(answer, [&db](const QString& name) { budget::addMode(db, name); });
}

namespace {

// The refusals of one vocabulary; only the length message's icon differs.
struct RefusalTexts {
    platform::MessageIcon tooLongIcon;
    const char* tooLong;
    const char* apostrophe;
    const char* duplicate;
    const char* controlCharacter;
};

// Maps each refusal to its fixed text; only Failed shows the budget's own description instead.
std::optional<Notice> noticeOf(const NameResult& result, const RefusalTexts& texts)
{
    using platform::MessageIcon;
    switch (result.outcome) {
    case NameOutcome::Cancelled:
    case NameOutcome::Added:
        return std::nullopt;
    case NameOutcome::TooLong:
        return Notice{texts.tooLongIcon, Information, QString::fromUtf8(texts.tooLong)};
    case NameOutcome::Apostrophe:
        return Notice{MessageIcon::Information, Information, QString::fromUtf8(texts.apostrophe)};
    case NameOutcome::Duplicate:
        return Notice{MessageIcon::Information, Information, QString::fromUtf8(texts.duplicate)};
    case NameOutcome::ControlCharacter:
        return Notice{MessageIcon::Information, Information, QString::fromUtf8(texts.controlCharacter)};
    case NameOutcome::Failed:
        return Notice{MessageIcon::Information, Information, result.failure};
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

} // namespace

std::optional<Notice> categoryNotice(const NameResult& result)
{
    // The length refusal of a category is shown with the error icon, where the payment mode's uses
    // the information icon.
    return noticeOf(result, {platform::MessageIcon::Error, "Your new category is too long.",
                             "You cannot put of an apostrophe in your category.",
                             "You cannot add the same category twice.",
                             "You cannot put a control character (a line break, a tab...) in your category."});
}

std::optional<Notice> modeNotice(const NameResult& result)
{
    return noticeOf(result, {platform::MessageIcon::Information, "Your new payment mode is too long.",
                             "You cannot put of an apostrophe in your payment mode.",
                             "You cannot add the same payment mode twice.",
                             "You cannot put a control character (a line break, a tab...) in your payment mode."});
}

QString eraseCategoryQuestion(const QString& category)
{
    // The name sits between two spaces on each side, setting it apart in the question.
    return QStringLiteral("Do you want the category  ") + category + QStringLiteral("  to be erased from the list?");
}

QString eraseModeQuestion(const QString& mode)
{
    return QStringLiteral("Do you want the mode  ") + mode + QStringLiteral("  to be erased from the list?");
}

} // namespace expenses

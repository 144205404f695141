/*
 * Turns the entry window's texts into a stored expense. checkDraft reports the first missing or
 * unusable field, and expenseFromDraft reads the date and the amount. storeExpense writes the row
 * and the category's recent names under one undo step and one savepoint. rotateRecent works out
 * the new recent stores or cities that storeExpense hands back to the category.
 */
#include "expenses/ExpenseSaving.h"

#include "budget/Dates.h"
#include "budget/Money.h"
#include "budget/NameRules.h"
#include "budget/UndoJournal.h"

#include <stdexcept>

namespace expenses {

namespace {

// An empty slot never matches, so a missing name is never taken for the one used.
bool sameName(const std::optional<QString>& slot, const QString& name)
{
    return slot && slot->compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<QString> optionalText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

budget::Money readAmount(const QString& text, QChar separator)
{
    const std::optional<budget::Money> amount = budget::Money::parse(text, separator);
    if (!amount)
        throw std::runtime_error("The amount is not a number.");
    return *amount;
}

} // namespace

budget::RecentSlots rotateRecent(const budget::RecentSlots& recent, const QString& used)
{
    if (used.isEmpty())
        return recent;
    // The first of recent 1 to 4 holding the name, else the fifth: everything
    // before it moves one place down and the name takes the first place.
    std::size_t found = 4;
    for (std::size_t i = 0; i < 4; ++i) {
        if (sameName(recent[i], used)) {
            found = i;
            break;
        }
    }
    // Already first: nothing moves, and the stored spelling is kept.
    if (found == 0)
        return recent;
    budget::RecentSlots result = recent;
    for (std::size_t i = found; i > 0; --i)
        result[i] = recent[i - 1];
    result[0] = used;
    return result;
}

DraftCheck checkDraft(const ExpenseDraft& draft, QChar separator)
{
    if (draft.category.isEmpty())
        return DraftCheck::NoCategory;
    if (draft.mode.isEmpty())
        return DraftCheck::NoMode;
    // The amount is read only after the category and the mode are checked, so a missing one is
    // reported even when the amount cannot be read, which throws.
    if (readAmount(draft.amountText, separator).isZero())
        return DraftCheck::ZeroAmount;
    if (budget::holdsControlCharacter(draft.store))
        return DraftCheck::ControlCharacterInStore;
    if (budget::holdsControlCharacter(draft.city))
        return DraftCheck::ControlCharacterInCity;
    if (budget::holdsControlCharacterBesidesLayout(draft.description))
        return DraftCheck::ControlCharacterInDescription;
    return DraftCheck::Passed;
}

budget::Expense expenseFromDraft(const ExpenseDraft& draft, QChar separator)
{
    const std::optional<QDate> date = budget::parseDate(draft.dateText, draft.dateFormat);
    if (!date)
        throw std::runtime_error("The purchase date cannot be read.");
    return {draft.category,
            *date,
            readAmount(draft.amountText, separator),
            draft.mode,
            optionalText(draft.description),
            optionalText(draft.store),
            optionalText(draft.city)};
}

bool storeExpense(budget::Database& db, const ExpenseDraft& draft, QChar separator,
                  const std::optional<budget::FoundExpense>& replacing)
{
    const budget::Expense expense = expenseFromDraft(draft, separator);
    // The undo label quotes the amount with the session's separator and the category, and says
    // whether the save replaces an expense.
    const budget::UndoStep step(db, (replacing ? QStringLiteral("modification of %1 in %2") : QStringLiteral("save of %1 in %2"))
                                        .arg(expense.amount.toPlainText(separator), expense.category));
    budget::Savepoint savepoint(db);
    // The old row goes first: if it was changed or erased since it was read, the savepoint is
    // never released and the new expense is not inserted.
    if (replacing && !budget::deleteUnchangedExpense(db, *replacing))
        throw ReplacedExpenseGone();
    budget::insertExpense(db, expense);
    // The category is looked up after the insert; without a row only the expense is stored and
    // false is returned.
    const std::optional<budget::CategoryRow> row = budget::findCategory(db, draft.category);
    if (row)
        budget::updateCategoryRecentUse(db, row->name, rotateRecent(row->stores, draft.store),
                                        rotateRecent(row->cities, draft.city), draft.mode);
    savepoint.release();
    return row.has_value();
}

} // namespace expenses

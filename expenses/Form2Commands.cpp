/*
 * Holds the expense window's commands: saving the composed expense, adding and erasing categories
 * and payment modes, adding store and city names, refilling the all-names lists and running the
 * calculator. SaveExpense reads the controls through draft() and checks them with checkDraft. A
 * refusal shows a message and moves focus or opens the matching add prompt. A passed draft goes to
 * storeExpense with modifying_, so a loaded expense is replaced, and the controls are then reset
 * for the next expense. SaveExpense, the erase commands and refillAll catch exceptions themselves
 * and show no message when toldByDamageNotice returns true.
 */
#include "expenses/Form2.h"

#include "budget/Categories.h"
#include "budget/Dates.h"
#include "budget/NameRules.h"
#include "budget/Expenses.h"
#include "budget/Modes.h"
#include "platform/Session.h"
#include "expenses/Calcula.h"
#include "expenses/CategoryCommands.h"
#include "expenses/Form2Support.h"
#include "expenses/Message.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <exception>

namespace expenses {

using namespace form2;

namespace {

} // namespace

void Form2::openCalculator()
{
    // The calculator is built on the amount field, the save button and the session's decimal
    // separator, and is run as a modal dialog through the platform dialogs.
    Calcula calculator(*amount_, *save_, session_.decimalSeparator, this);
    platform::dialogs().runModal(calculator);
}

void Form2::refillAll(QComboBox* list, bool stores)
{
    // The blocker keeps the clear and the refill from emitting the list's change signals.
    const QSignalBlocker blocker(list);
    list->clear();
    try {
        // The `stores` flag picks the budget's stores or cities, sorted into reading order; a
        // failure leaves the list cleared.
        list->addItems(sortedNames(stores ? budget::allStores(session_.db) : budget::allCities(session_.db)));
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, Information, describe(error));
    }
    // Filled or left empty, the list ends with no current entry, so no name shows beside the
    // drop-down button.
    list->setCurrentIndex(-1);
}

void Form2::chooseFromAll(QComboBox* all, QComboBox* list)
{
    // The text is read before the reset below, which would empty it.
    const QString name = all->currentText();
    {
        // Only the drop-down button of the list of all names shows.
        const QSignalBlocker blocker(all);
        // The reset emits no signals while blocked.
        all->setCurrentIndex(-1);
    }
    // An empty choice adds nothing to the category's list.
    if (name.isEmpty())
        return;
    // The chosen name is appended at the end, not at its sorted place, and becomes the list's
    // current entry.
    list->addItem(name);
    list->setCurrentIndex(list->count() - 1);
    stores_->update();
    cities_->update();
}

void Form2::refuseControlCharacter(const QString& whose, QWidget* field)
{
    // `whose` completes the sentence, so "your store name" gives "...in your store name.". Focus
    // returns to `field` only when one is given.
    platform::dialogs().information(
        this, Information, QStringLiteral("You cannot put a control character (a line break, a tab...) in %1.").arg(whose));
    if (field)
        field->setFocus();
}

void Form2::addStoreOrCity(QComboBox* list, const QString& message, const QString& title, const QString& tooLong,
                           const QString& whose)
{
    const QString answer = platform::dialogs().prompt(this, message, title, {});
    // An empty answer adds nothing.
    if (answer.isEmpty())
        return;
    if (budget::holdsControlCharacter(answer)) {
        // The text came from the prompt rather than a field, so no field gets focus.
        refuseControlCharacter(whose, nullptr);
        return;
    }
    // The length is counted by budget::characterCount and compared with budget::MaxNameLength.
    if (budget::characterCount(answer) > budget::MaxNameLength) {
        platform::dialogs().information(this, Information, tooLong);
        return;
    }
    // The name goes only into the list here. draft() reads the list's current text when the
    // expense is saved.
    list->addItem(answer);
    list->setCurrentIndex(list->count() - 1);
}

ExpenseDraft Form2::draft() const
{
    const QListWidgetItem* category = categories_->currentItem();
    // An index of -1, or one outside DateTypes(), falls back to the session's date format; index 2
    // gives DateTypes()[2].
    const int dateType = purchaseDate_->currentIndex();
    ExpenseDraft d;
    d.category = category ? category->text() : QString();
    d.dateText = purchaseDate_->currentText();
    d.dateFormat = dateType >= 0 && dateType < budget::DateTypes().size() ? budget::DateTypes()[dateType]
                                                                          : session_.dateFormat;
    d.mode = modes_->currentText();
    d.amountText = amount_->text();
    d.description = description_->toPlainText();
    d.store = stores_->currentText();
    d.city = cities_->currentText();
    return d;
}

void Form2::SaveExpense()
{
    // The same draft serves both store attempts below, so a retry as a new expense saves exactly
    // what was checked.
    const ExpenseDraft expense = draft();
    try {
        // Each refusal returns with the controls as they are, apart from what the add prompt may
        // add.
        switch (checkDraft(expense, session_.decimalSeparator)) {
        case DraftCheck::NoCategory:
            platform::dialogs().information(this, Information, QStringLiteral("Please add a category."));
            AjouterCategorie();
            return;
        case DraftCheck::NoMode:
            platform::dialogs().information(this, Information, QStringLiteral("Please add a payment mode."));
            AjouterMode();
            return;
        case DraftCheck::ZeroAmount:
            // The limit is shown as a default Money written with the session's decimal separator.
            platform::dialogs().information(this, Information, QStringLiteral("Please enter an amount larger than ")
                                                                   + budget::Money().toDisplayText(session_.decimalSeparator));
            amount_->setFocus();
            return;
        case DraftCheck::ControlCharacterInStore:
            refuseControlCharacter(QStringLiteral("your store name"), stores_);
            return;
        case DraftCheck::ControlCharacterInCity:
            refuseControlCharacter(QStringLiteral("your city name"), cities_);
            return;
        // Unlike store and city names, the description may hold line breaks and tabs.
        case DraftCheck::ControlCharacterInDescription:
            platform::dialogs().information(this, Information,
                                            QStringLiteral("You cannot put a control character other than a line "
                                                           "break or a tab in your description."));
            description_->setFocus();
            return;
        case DraftCheck::Passed:
            break;
        }

        bool knownCategory = false;
        try {
            // Passing modifying_ makes the save replace the loaded expense. The result tells
            // whether the category is known, which decides the planning check below.
            knownCategory = storeExpense(session_.db, expense, session_.decimalSeparator, modifying_);
        } catch (const ReplacedExpenseGone& gone) {
            // Nothing was stored: the person chooses whether this version
            // becomes an expense of its own.
            if (!platform::dialogs().askYesNo(this, Information,
                                              describe(gone)
                                                  + QStringLiteral("\nDo you want to save your version as a new "
                                                                   "expense?")))
                return;
            // The gone expense is forgotten before the new save, so neither this save nor a later
            // one tries to replace it.
            modifying_.reset();
            knownCategory = storeExpense(session_.db, expense, session_.decimalSeparator);
        }
        if (knownCategory)
            CheckPlanning(session_.db, expense.category, session_.decimalSeparator, this);

        // Ready for the next expense. The status line, the search lists and
        // the follow-up heard of the save from the budget.
        modifying_.reset();
        FillPurchaseDates(platform::today());
        if (modes_->count() > 0)
            modes_->setCurrentIndex(0);
        // The amount is reset to the default Money, and the cursor goes to its start.
        amount_->setText(budget::Money().toPlainText(session_.decimalSeparator));
        amount_->setCursorPosition(0);
        heading_->setText(NewExpense);
        description_->clear();
        {
            // Blocked so the row change does not run selectCategory through its connection; it
            // runs once below, after focus moves. An empty list gets row -1.
            const QSignalBlocker blocker(categories_);
            categories_->setCurrentRow(categories_->count() > 0 ? 0 : -1);
        }
        categories_->setFocus();
        selectCategory();
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                        QStringLiteral("ERROR"), describe(error));
        amount_->setFocus();
    }
}

void Form2::AjouterCategorie()
{
    const QString answer =
        platform::dialogs().prompt(this, QStringLiteral("Please insert a new category."), QStringLiteral("Add a new category"), {});
    // The raw answer, empty or not, goes to addCategoryNamed, which decides the outcome.
    const NameResult result = addCategoryNamed(session_.db, answer);
    if (result.outcome == NameOutcome::Added) {
        // With ["Food", "Rent"] and answer "Gas", the new row is 1, which keeps the list in
        // reading order.
        const int row = sortedPosition(items(categories_), answer);
        {
            // Blocked so insertItem and setCurrentRow do not each run selectCategory; it runs once
            // below.
            const QSignalBlocker blocker(categories_);
            categories_->insertItem(row, answer);
            categories_->setCurrentRow(row);
        }
        selectCategory();
        categories_->setFocus();
    } else if (const std::optional<Notice> notice = categoryNotice(result)) {
        platform::dialogs().message(this, notice->icon, platform::MessageButtons::Ok, notice->title, notice->text);
    }
}

void Form2::AjouterMode()
{
    const QString answer = platform::dialogs().prompt(this, QStringLiteral("Please insert a new payment mode."),
                                                      QStringLiteral("Add a new payment mode"), {});
    const NameResult result = addModeNamed(session_.db, answer);
    if (result.outcome == NameOutcome::Added) {
        // The mode is inserted at its reading-order place and selected. No signal of modes_ is
        // connected in buildControls.
        const int row = sortedPosition(items(modes_), answer);
        modes_->insertItem(row, answer);
        modes_->setCurrentIndex(row);
    } else if (const std::optional<Notice> notice = modeNotice(result)) {
        platform::dialogs().message(this, notice->icon, platform::MessageButtons::Ok, notice->title, notice->text);
    }
}

void Form2::EffacerCategorie()
{
    const QListWidgetItem* item = categories_->currentItem();
    if (categories_->count() == 0 || !item)
        return;
    const QString category = item->text();
    if (!platform::dialogs().askYesNo(this, Information, eraseCategoryQuestion(category)))
        return;
    try {
        // The budget deletion comes first, so a throw leaves the list as it was.
        budget::deleteCategory(session_.db, category);
        {
            const QSignalBlocker blocker(categories_);
            // takeItem hands the item to the caller; the delete frees it. The blocker keeps the
            // intermediate row change from reaching selectCategory.
            delete categories_->takeItem(categories_->row(item));
        }
        // With no category left, none is selected.
        if (categories_->count() > 0)
            selectFirstCategory();
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, Information, describe(error));
    }
}

void Form2::EffacerMode()
{
    if (modes_->count() == 0 || modes_->currentIndex() < 0)
        return;
    const QString mode = modes_->currentText();
    if (!platform::dialogs().askYesNo(this, Information, eraseModeQuestion(mode)))
        return;
    try {
        budget::deleteMode(session_.db, mode);
        // The modes are reloaded from the budget rather than removing one entry, and the first one
        // is selected.
        fillModes();
        if (modes_->count() > 0)
            modes_->setCurrentIndex(0);
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, Information, describe(error));
    }
}
} // namespace expenses

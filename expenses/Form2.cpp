/*
 * Builds the expense entry window and keeps its lists in step with the budget. Choosing a category
 * refills its stores and cities and picks its last payment mode. The purchase-date list shows one
 * date in each format of budget::DateTypes, index for index. The window also serves the calendar
 * pop-up, and loadExpenseForModification fills every field from a stored expense, adding any name
 * a list lacks. Fills that would fire change handlers run under signal blockers, and
 * selectCategory is then called directly where its work is wanted.
 */
#include "expenses/Form2.h"

#include "budget/Categories.h"
#include "budget/Dates.h"
#include "budget/Modes.h"
#include "platform/Session.h"
#include "expenses/Form2Support.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"

#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>

namespace expenses {

using namespace form2;

Form2::Form2(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Expenses data entry module"));
    setMouseTracking(true);
    // A fixed frame with a title and no window buttons inside the main window.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    platform::enableWhileWritable(save_, session_.db);
    amount_->setDecimalSeparator(session_.decimalSeparator);

    // Modes are filled before the first category is selected, since selectCategory picks a mode
    // from modes_.
    fillModes();
    {
        const QSignalBlocker blocker(categories_);
        categories_->addItems(sortedNames(budget::categoryNames(session_.db)));
    }
    if (categories_->count() > 0)
        selectFirstCategory();
    FillPurchaseDates(platform::today());
    if (modes_->count() > 0)
        modes_->setCurrentIndex(0);
    // A zero amount in the session's separator, with the cursor at its start.
    amount_->setText(budget::Money().toPlainText(session_.decimalSeparator));
    amount_->setCursorPosition(0);
}

void Form2::fillModes()
{
    const QSignalBlocker blocker(modes_);
    modes_->clear();
    modes_->addItems(sortedNames(budget::modeNames(session_.db)));
}

void Form2::selectFirstCategory()
{
    {
        // The blocker keeps the row change from firing its signal, so selectCategory runs once, by
        // the direct call below.
        const QSignalBlocker blocker(categories_);
        categories_->setCurrentRow(0);
    }
    selectCategory();
}

void Form2::activated()
{
    try {
        workspace_.setMenuEnabled(QStringLiteral("Exporter"), true);
        workspace_.setMenuVisible(QStringLiteral("Tableau"), false);
        // A heading other than NewExpense means a modification is in progress, so the status line
        // says so instead of showing totals.
        if (heading_->text() != NewExpense)
            workspace_.showStatusLine(platform::ModificationPendingText);
        else
            workspace_.refreshStatusTotals();
    } catch (const std::exception& error) {
        // Errors already told by the damaged-budget notice are not shown a second time.
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().message(this, platform::MessageIcon::None, platform::MessageButtons::Ok,
                                        ApplicationTitle, QStringLiteral("Activate: saisie dépense ") + describe(error));
    }
}

void Form2::selectCategory()
{
    const QListWidgetItem* item = categories_->currentItem();
    // No current item, or an empty name, leaves the lists as they are.
    if (!item || item->text().isEmpty())
        return;
    const QString category = item->text();
    try {
        const std::optional<budget::CategoryRow> row = budget::findCategory(session_.db, category);
        // Cleared before the row is checked, so a category without a row shows empty store and
        // city lists.
        stores_->clear();
        cities_->clear();
        if (!row)
            return;
        stores_->addItems(budget::categoryStores(session_.db, category));
        stores_->setCurrentIndex(stores_->count() > 0 ? 0 : -1);
        cities_->addItems(budget::categoryCities(session_.db, category));
        cities_->setCurrentIndex(cities_->count() > 0 ? 0 : -1);
        int mode = modes_->count() > 0 ? 0 : -1;
        // The category's last mode is chosen only if it still exists in the budget and in the list
        // (letter case aside); otherwise the first mode, or none when the list is empty.
        if (row->lastMode && !row->lastMode->isEmpty() && budget::modeExists(session_.db, *row->lastMode)) {
            const int found = modes_->findText(*row->lastMode, Qt::MatchFixedString);
            if (found >= 0)
                mode = found;
        }
        modes_->setCurrentIndex(mode);
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().message(this, platform::MessageIcon::None, platform::MessageButtons::Ok,
                                        ApplicationTitle, QStringLiteral("List1_click: saisie dépense ") + describe(error));
    }
}

void Form2::FillPurchaseDates(QDate date)
{
    const QSignalBlocker blocker(purchaseDate_);
    purchaseDate_->clear();
    const QStringList& patterns = budget::DateTypes();
    for (const QString& pattern : patterns)
        purchaseDate_->addItem(budget::formatDate(date, pattern));
    int selected = -1;
    const QString& format = session_.dateFormat;
    // No session format, or one not in DateTypes, leaves no entry selected; matching ignores
    // letter case.
    if (!format.isEmpty())
        for (int i = 0; i < patterns.size(); ++i)
            if (patterns[i].compare(format, Qt::CaseInsensitive) == 0)
                selected = i;
    purchaseDate_->setCurrentIndex(selected);
}

void Form2::loadExpenseForModification(const budget::FoundExpense& expense)
{
    heading_->setText(QStringLiteral("Expense modification"));
    modifying_ = expense;
    {
        const QSignalBlocker blocker(categories_);
        const QList<QListWidgetItem*> found = categories_->findItems(expense.category, Qt::MatchFixedString);
        if (!found.isEmpty()) {
            categories_->setCurrentItem(found.first());
        } else {
            // A category missing from the list is inserted at its sorted place and selected.
            const int row = sortedPosition(items(categories_), expense.category);
            categories_->insertItem(row, expense.category);
            categories_->setCurrentRow(row);
        }
    }
    // The category's stores, cities and last mode first; the expense's own after.
    selectCategory();
    FillPurchaseDates(expense.purchaseDate.isValid() ? expense.purchaseDate : platform::today());
    // With an empty mode list the expense's mode is not added or shown.
    if (modes_->count() > 0) {
        const int mode = modes_->findText(expense.mode, Qt::MatchFixedString);
        if (mode >= 0) {
            modes_->setCurrentIndex(mode);
        } else {
            modes_->addItem(expense.mode);
            modes_->setCurrentIndex(modes_->count() - 1);
        }
    }
    description_->setPlainText(expense.description.value_or(QString()));
    for (const auto& [list, value] : {std::pair{stores_, expense.store}, std::pair{cities_, expense.city}}) {
        // A missing or empty store or city keeps the category's first; a value not in the list is
        // appended and selected.
        if (!value || value->isEmpty())
            continue;
        int at = list->findText(*value, Qt::MatchFixedString);
        if (at < 0) {
            list->addItem(*value);
            at = list->count() - 1;
        }
        list->setCurrentIndex(at);
    }
    amount_->setText(expense.amount.toPlainText(session_.decimalSeparator));
}

QDate Form2::calendarDate() const
{
    const int index = purchaseDate_->currentIndex();
    // The selected entry's index picks the format it is written in; no valid entry or an
    // unreadable date gives a null QDate.
    if (index < 0 || index >= budget::DateTypes().size())
        return {};
    return budget::parseDate(purchaseDate_->currentText(), budget::DateTypes()[index]).value_or(QDate());
}

void Form2::setCalendarDate(QDate date) { FillPurchaseDates(date); }

std::optional<QPoint> Form2::calendarPosition() const
{
    // A fixed place in twips, converted to pixels, whatever the window's position.
    return QPoint(platform::twipsToPixels(3800), platform::twipsToPixels(2300));
}

void Form2::dateTypeChosen(int index)
{
    // An empty text means the date list holds nothing to read; a real choice becomes the session's
    // format, is saved with the options and refreshes the search lists.
    if (purchaseDate_->currentText().isEmpty() || index < 0 || index >= budget::DateTypes().size())
        return;
    session_.dateFormat = budget::DateTypes()[index];
    workspace_.saveOptions();
    workspace_.refreshSearchLists();
}

void Form2::openCalendar()
{
    // Without a date shown, the calendar is not opened.
    if (purchaseDate_->currentText().isEmpty())
        return;
    workspace_.showCalendarFor(*this);
}

} // namespace expenses

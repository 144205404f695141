/*
 * Handles the expense window's keyboard and mouse shortcuts in one event filter, which
 * buildControls installs on the category list and its viewport, the purchase-date list, the mode
 * list, the store and city lists and the description. Insert and Delete add or erase categories
 * and modes, each command running through platform::guarded with its failure text. Enter moves
 * focus from mode to amount, store to city and city to description, and opens the calendar on a
 * shown date. Events not consumed go on to QWidget::eventFilter.
 */
#include "expenses/Form2.h"

#include "expenses/Form2Support.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace expenses {

using namespace form2;

namespace {

// Accepts both the main Return key and the keypad Enter.
bool isEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

} // namespace

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // An auto-repeated release does not count, so holding Insert runs the command once, at the
        // final release.
        const bool released = type == QEvent::KeyRelease && !key->isAutoRepeat();
        // Category and mode keys are not consumed, so the list still receives them.
        if (watched == categories_ && released) {
            if (key->key() == Qt::Key_Insert)
                platform::guarded(this, AddCategoryFailure, [this] { AjouterCategorie(); });
            else if (key->key() == Qt::Key_Delete)
                platform::guarded(this, EraseCategoryFailure, [this] { EffacerCategorie(); });
        } else if (watched == modes_ && released) {
            if (isEnter(key))
                amount_->setFocus();
            else if (key->key() == Qt::Key_Insert)
                platform::guarded(this, AddModeFailure, [this] { AjouterMode(); });
            else if (key->key() == Qt::Key_Delete)
                platform::guarded(this, EraseModeFailure, [this] { EffacerMode(); });
        } else if (watched == purchaseDate_ && type == QEvent::KeyPress && !purchaseDate_->currentText().isEmpty()) {
            // With a date shown, Enter opens the calendar and typed characters
            // are discarded; arrow keys still choose the date type and Tab
            // moves on.
            if (isEnter(key)) {
                platform::guarded(this, CalendarFailure, [this] { openCalendar(); });
                // Consumed so the drop-down does not also act on Enter.
                return true;
            }
            // Printable characters such as "5" are dropped, so typing cannot change a shown date.
            // When the list shows no text, this branch is skipped and typing goes through.
            if (!key->text().isEmpty() && key->text().front().isPrint())
                return true;
        } else if (watched == stores_ && type == QEvent::KeyPress && isEnter(key) && !stores_->currentText().isEmpty()) {
            // Enter moves on only once a store is named. With an empty store, the drop-down
            // handles Enter itself.
            cities_->setFocus();
            return true;
        } else if (watched == cities_ && type == QEvent::KeyPress && isEnter(key) && !cities_->currentText().isEmpty()) {
            description_->setFocus();
            return true;
        }
    } else if (type == QEvent::MouseButtonRelease && watched == categories_->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            categoryMenu_->popup(mouse->globalPosition().toPoint());
    } else if (type == QEvent::FocusIn && watched == description_) {
        // Focusing the description selects all of it, so typing replaces the whole text.
        description_->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace expenses

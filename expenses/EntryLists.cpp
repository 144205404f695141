/*
 * Keeps the entry window's drop-down lists from changing under a wheel turned over them without
 * focus. It also sizes the all-names list to its button alone, refilling that list and widening it
 * to its longest name each time it opens.
 */
#include "expenses/EntryLists.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>

namespace expenses {

EntryComboBox::EntryComboBox(QWidget* parent) : platform::NamedComboBox(parent)
{
    // Tab and click give the focus; the wheel does not, as it would with Qt::WheelFocus.
    setFocusPolicy(Qt::StrongFocus);
}

void EntryComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // Ignored, the wheel event goes on to the parent, so the page under the list scrolls
        // instead.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

AllNamesComboBox::AllNamesComboBox(std::function<void()> refill, QWidget* parent)
    : EntryComboBox(parent), refill_(std::move(refill))
{
}

QSize AllNamesComboBox::sizeHint() const
{
    // A drop-down list without room for a text: its frame and its button.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    // Measured for an empty text one line high, which leaves just the frame and the arrow button.
    const QSize button = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(0, fontMetrics().height()), this);
    return {button.width(), std::max(button.height(), QComboBox::sizeHint().height())};
}

void AllNamesComboBox::showPopup()
{
    // Refilled before measuring, so the width below fits the new names.
    refill_();
    QAbstractItemView* list = view();
    // Widest name plus the frame on both sides plus a scroll bar's width, so no name is cut even
    // when the scroll bar shows.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    QComboBox::showPopup();
}

} // namespace expenses

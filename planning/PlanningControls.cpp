/*
 * Two controls for the planning window. MessageEdit limits what the user types or pastes to
 * maxLength characters by cutting each insertion to room(), the length left once the selection is
 * replaced; setMessage puts the program's text in whole. ColumnTotals holds a caption and two
 * total labels as its children and sets their geometry itself in place(), which runs on every
 * resize of this widget, on the header's section resizes, moves and geometry changes, and on
 * horizontal scrolling. setTotals sets both texts, widens a column too narrow for its total, then
 * places the labels again.
 */
#include "planning/PlanningControls.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTextCursor>

#include <algorithm>

namespace planning {

namespace {

// The start of `text` that fits in `room` characters, never half a character.
QString fitting(QString text, int room)
{
    // A negative room, possible once setMessage has put in a longer text, cuts the text to
    // nothing. Example: "abcd" with room 2 gives "ab".
    if (text.size() <= room)
        return text;
    text.truncate(std::max(0, room));
    // When the cut falls inside a surrogate pair, its first half is dropped as well.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

} // namespace

MessageEdit::MessageEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), maxLength_(maxLength)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MessageEdit::setMessage(const QString& text)
{
    setPlainText(text);
    // What is typed next goes after the message.
    moveCursor(QTextCursor::End);
}

int MessageEdit::room() const
{
    // Typing replaces the selection, so its length counts as free. Example: a limit of 255, 250
    // characters and 3 selected give 8.
    return maxLength_ - int(toPlainText().size()) + int(textCursor().selectedText().size());
}

void MessageEdit::keyPressEvent(QKeyEvent* event)
{
    // Checked before any insertion, so Enter never adds a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Only printable text longer than the room is cut; shorter text and keys such as Backspace or
    // the arrows go to QPlainTextEdit.
    if (!typed.isEmpty() && typed.at(0).isPrint() && typed.size() > room()) {
        event->accept();
        textCursor().insertText(fitting(typed, room()));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MessageEdit::insertFromMimeData(const QMimeData* source)
{
    // A paste with no text inserts nothing.
    if (!source || !source->hasText())
        return;
    textCursor().insertText(fitting(source->text(), room()));
    ensureCursorVisible();
}

ColumnTotals::ColumnTotals(QTableView& grid, QLabel* caption, QLabel* firstTotal, QLabel* secondTotal, int first,
                           QWidget* parent)
    : QWidget(parent), grid_(grid), caption_(caption), totals_{firstTotal, secondTotal}, first_(first)
{
    // The labels become children of this widget, so they move with it; place() sets their
    // geometry, not a layout.
    for (QLabel* label : {caption_, totals_[0], totals_[1]})
        label->setParent(this);
    QHeaderView* header = grid_.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ColumnTotals::place);
    connect(header, &QHeaderView::sectionMoved, this, &ColumnTotals::place);
    connect(header, &QHeaderView::geometriesChanged, this, &ColumnTotals::place);
    connect(grid_.horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnTotals::place);
}

void ColumnTotals::setTotals(const QString& first, const QString& second)
{
    totals_[0]->setText(first);
    totals_[1]->setText(second);
    QHeaderView* header = grid_.horizontalHeader();
    for (int i = 0; i < 2; ++i) {
        const int needed = totals_[i]->sizeHint().width();
        // Widening a section emits sectionResized, which calls place() as well.
        if (header->sectionSize(first_ + i) < needed)
            header->resizeSection(first_ + i, needed);
    }
    place();
    updateGeometry();
}

QSize ColumnTotals::sizeHint() const
{
    int height = 0;
    for (const QLabel* label : {caption_, totals_[0], totals_[1]})
        height = std::max(height, label->sizeHint().height());
    // The three labels side by side, as tall as the tallest.
    return {caption_->sizeHint().width() + totals_[0]->sizeHint().width() + totals_[1]->sizeHint().width(), height};
}

void ColumnTotals::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ColumnTotals::place()
{
    // Section positions are in the grid's viewport; this line lies under the grid.
    if (!parentWidget() || !parentWidget()->isAncestorOf(&grid_))
        return;
    const QHeaderView* header = grid_.horizontalHeader();
    // The viewport's left edge in this widget's coordinates. Example: the viewport at x 12 in the
    // parent and this widget at x 9 give 3, so a section at 200 in the viewport puts its label at
    // 203.
    const int origin = grid_.viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    const int h = height();
    int left = 0;
    for (int i = 0; i < 2; ++i) {
        const int column = first_ + i;
        // sectionViewportPosition already takes the horizontal scroll into account.
        const int x0 = origin + header->sectionViewportPosition(column);
        const int width = std::max(header->sectionSize(column), totals_[i]->sizeHint().width());
        totals_[i]->setGeometry(x0, 0, width, h);
        if (i == 0)
            left = x0;
    }
    const int captionWidth = caption_->sizeHint().width();
    // The caption ends 4 pixels left of the first total, and never starts left of this widget.
    caption_->setGeometry(std::max(0, left - captionWidth - 4), 0, captionWidth, h);
}

} // namespace planning

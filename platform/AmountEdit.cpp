/*
 * A line edit for money amounts: it rewrites each typed key with budget::applyAmountKey instead of
 * letting QLineEdit insert text. While Enter is down, keys typed in the box are held back and sent
 * only after Enter's release, to whichever widget has focus then. Pressing Enter emits
 * enterPressed, and its release emits enterReleased. A validator checks text that comes in by
 * other paths, and a box the user empties gets a zero amount.
 */
#include "platform/AmountEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QValidator>

namespace platform {

namespace {

// Refuses pasted or dropped text that leaves the box without the amount form.
// The program's own setText() is not validated.
class AmountValidator final : public QValidator {
public:
    explicit AmountValidator(AmountEdit& box) : QValidator(&box), box_(box) {}
    State validate(QString& input, int&) const override
    {
        // An empty text is accepted, so the box can be cleared before refuseEmpty fills it.
        return input.isEmpty() || budget::isAmountText(input, box_.decimalSeparator()) ? Acceptable : Invalid;
    }

private:
    const AmountEdit& box_;
};

bool isEditingShortcut(const QKeyEvent* event)
{
    // These shortcuts are accepted and then dropped by keyPressEvent, so they change nothing in
    // the box.
    for (QKeySequence::StandardKey key : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Copy,
                                          QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
                                          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
                                          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteCompleteLine})
        if (event->matches(key))
            return true;
    return false;
}

} // namespace

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(budget::AmountMaxLength);
    setValidator(new AmountValidator(*this));
    // With input methods off, composed text cannot bypass keyPressEvent.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::refuseEmpty);
}

void AmountEdit::refuseEmpty(const QString& text)
{
    if (!text.isEmpty())
        return;
    // For example, with a comma separator the box becomes "0,00" with the caret at the start.
    // textEdited is not emitted by setText, so this does not call itself again.
    setText(QStringLiteral("0") + separator_ + QStringLiteral("00"));
    setCursorPosition(0);
}

void AmountEdit::apply(budget::AmountKey key)
{
    budget::AmountField box{text(), cursorPosition(), 0, 0};
    if (hasSelectedText()) {
        box.selectionStart = selectionStart();
        box.selectionLength = int(selectedText().size());
    }
    // A key the rule refuses returns no field and leaves the text and the caret as they were.
    const std::optional<budget::AmountField> after = budget::applyAmountKey(box, key, separator_);
    if (!after)
        return;
    setText(after->text);
    setCursorPosition(after->cursor);
}

void AmountEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Only Enter itself passes through while the flag is set; every other key is cloned and
    // queued.
    if (enterPressedHere_ && key != Qt::Key_Return && key != Qt::Key_Enter) {
        // Typed after the Enter: kept for what follows it.
        heldKeys_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!event->isAutoRepeat())
            enterPressedHere_ = true;
        emit enterPressed();
        // The press is ignored after the signal, so it still reaches the parent, for example a
        // dialog's default button.
        event->ignore();
        return;
    }
    event->accept();
    if (isEditingShortcut(event))
        return;
    if (key == Qt::Key_Backspace && modifiers == Qt::NoModifier) {
        apply(budget::AmountKey::backspace());
        return;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        apply(budget::AmountKey::del());
        return;
    }
    // Backspace and Delete with modifiers, and Insert, are swallowed.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Insert)
        return;
    const QString typed = event->text();
    if (!typed.isEmpty()) {
        // Only single characters without Control, Alt or Meta are typed; longer texts, such as
        // composed input, are dropped.
        if (typed.size() == 1 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            apply(budget::AmountKey::typed(typed[0]));
        return;
    }
    // Keys without text (arrows, Home, End) move the caret as usual.
    QLineEdit::keyPressEvent(event);
}

void AmountEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // A release with no press in this box, or one that repeats, is consumed and does nothing.
        if (event->isAutoRepeat() || !enterPressedHere_)
            return;
        enterPressedHere_ = false;
        // The guard lets the box notice whether a slot of enterReleased destroyed it, and then
        // skip delivering the held keys.
        const QPointer<AmountEdit> self(this);
        emit enterReleased();
        if (self)
            deliverHeldKeys();
        return;
    }
    if (enterPressedHere_) {
        heldKeys_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void AmountEdit::deliverHeldKeys()
{
    // The queue is taken out first, so keys held again during delivery go into a fresh queue and
    // are not sent in this loop.
    std::vector<std::unique_ptr<QKeyEvent>> held = std::move(heldKeys_);
    heldKeys_.clear();
    const QPointer<AmountEdit> self(this);
    for (const std::unique_ptr<QKeyEvent>& key : held) {
        // Each to the focus of the moment: a held Tab moves it for the keys after it.
        QWidget* focus = QApplication::focusWidget();
        // With no focus widget, keys go to the box itself, but only while it still exists.
        if (!focus && !self)
            return;
        QApplication::sendEvent(focus ? focus : this, key.get());
    }
}

void AmountEdit::focusOutEvent(QFocusEvent* event)
{
    // A press followed by a release elsewhere (a dialog opened in between)
    // is no Enter of this box.
    enterPressedHere_ = false;
    QLineEdit::focusOutEvent(event);
    // Keys held when focus leaves are delivered now rather than waiting for an Enter release that
    // this box will not see.
    deliverHeldKeys();
}

void AmountEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first, so its selection is done before the signal is emitted.
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace platform

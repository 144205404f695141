#pragma once

#include "budget/AmountText.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <vector>

namespace platform {

// A box in which an amount is typed like on a cash register: digits enter at
// the right end, the text always shows two decimals with the box's decimal
// separator, Backspace and Delete drop the last digit; every other character
// is discarded. Pasted or dropped text is refused unless the box then holds
// an amount ("0.00" form); an edit of the user's that empties the box (cut,
// delete, a drag moved out) leaves "0.00" instead. What Enter does is the
// owner's: the box only reports it, and leaves the key press to its parents
// (a dialog's default button still sees it). Keys typed between the press
// of an Enter here and its release (a fast typist's next keys) belong to
// what follows the Enter: they are held, and delivered in order once the
// release has been reported, to whatever then has the focus.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);

    // The separator typed keys are written with and pasted text must hold;
    // '.' until set. The text already shown is left as it is.
    void setDecimalSeparator(QChar separator) { separator_ = separator; }
    QChar decimalSeparator() const { return separator_; }

signals:
    // Every press of Enter, auto-repeated ones included.
    void enterPressed();
    // The release of an Enter whose press this box received, not an
    // auto-repeated one: an Enter pressed elsewhere (to close a dialog) and
    // released here reports nothing.
    void enterReleased();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void apply(budget::AmountKey key);
    // Delivers the keys held since the Enter, in order, to the focus.
    void deliverHeldKeys();
    void refuseEmpty(const QString& text);

    QChar separator_ = QChar('.');
    bool enterPressedHere_ = false;
    std::vector<std::unique_ptr<QKeyEvent>> heldKeys_;
};

} // namespace platform

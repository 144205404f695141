#pragma once

#include "budget/AmountText.h"

#include <QLineEdit>

namespace platform {

// A box in which an amount is typed like on a cash register: digits enter at
// the right end, the text always shows two decimals with the box's decimal
// separator, Backspace and Delete drop the last digit; every other character
// is discarded. Pasted or dropped text is refused unless the box then holds
// an amount ("0.00" form). What Enter does is the owner's: the box only
// reports it, and leaves the key press to its parents (a dialog's default
// button still sees it).
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);

    // The separator typed keys are written with and pasted text must hold;
    // '.' until set. The text already shown is left as it is.
    void setDecimalSeparator(QChar separator) { separator_ = separator; }
    QChar decimalSeparator() const { return separator_; }

signals:
    void enterPressed();
    void enterReleased();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void apply(budget::AmountKey key);

    QChar separator_ = QChar('.');
};

} // namespace platform

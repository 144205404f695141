#pragma once

#include "budget/AmountText.h"

#include <QLineEdit>

namespace platform {

// A box in which an amount is typed like on a cash register: digits enter at
// the right end, the text always shows two decimals with the session's
// decimal separator, Backspace and Delete drop the last digit; every other
// character is discarded. Pasted or dropped text is refused unless the box
// then holds an amount ("0.00" form). What Enter does is the owner's: the box
// only reports it, and leaves the key press to its parents (a dialog's
// default button still sees it).
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);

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
};

} // namespace platform

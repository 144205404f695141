#pragma once

#include "platform/NamedControls.h"

#include <functional>

namespace expenses {

// A drop-down list of the entry window. The mouse wheel changes its choice
// only while it has the focus (a wheel turned over it otherwise goes to what
// lies under it), and the wheel never gives it the focus.
class EntryComboBox : public platform::NamedComboBox {
    Q_OBJECT
public:
    explicit EntryComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The list of all the budget's stores (or cities) beside the category's
// own: only its drop-down button shows, its list is filled afresh each time
// it opens and is as wide as its names, and it never shows a choice of its
// own (what is chosen goes into the category's list).
class AllNamesComboBox final : public EntryComboBox {
    Q_OBJECT
public:
    AllNamesComboBox(std::function<void()> refill, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void showPopup() override;

private:
    std::function<void()> refill_;
};

} // namespace expenses

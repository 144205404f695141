#pragma once

// What the working windows share to name their controls for keyboards and
// assistive tools, and to place themselves.

#include <QComboBox>

class QLabel;

namespace platform {

// A caption as it reads: without the markers of its shortcut letter ("&"),
// a doubled marker ("&&") as one ampersand.
QString withoutShortcutMarkers(const QString& text);

// A label names the control beside it: the label becomes its buddy (its
// mnemonic reaches the control) and the control's accessible name is the
// label's text without its shortcut marker and its colon.
void nameByLabel(QLabel* label, QWidget* control);

// A drop-down list whose name for assistive tools is its accessible name (its
// label's text) and whose choice is its value; Qt on Linux names a list by
// its choice.
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

// Places a working window as it first opens: centred across the main
// window's client area, its top at a fifth of the free height.
void placeInMainWindow(QWidget& window);

} // namespace platform

#pragma once

// What the working windows share to name their controls for keyboards and
// assistive tools, and to place themselves.

#include <QAbstractItemView>
#include <QComboBox>

class QAbstractItemModel;
class QLabel;
class QScrollBar;
class QTableView;

namespace platform {

// A caption as it reads: without the markers of its shortcut letter ("&"),
// a doubled marker ("&&") as one ampersand.
QString withoutShortcutMarkers(const QString& text);

// A label names the control beside it: the label becomes its buddy (its
// mnemonic reaches the control) and the control's accessible name is the
// label's text without its shortcut marker and its colon.
void nameByLabel(QLabel* label, QWidget* control);

// A label that shows a value (a total, an amount): assistive tools read
// `name` as what it is and the label's text, whatever it becomes, as its
// value and description.
void nameValue(QLabel* label, const QString& name);

// A bar whose values run from -100 to 0 so that its arrows move the way a
// percentage grows: assistive tools read the percentage itself, 0 to 100.
void readAsPercentage(QScrollBar* bar);

// A drop-down list whose name for assistive tools is its accessible name (its
// label's text) and whose choice is its value; Qt on Linux names a list by
// its choice.
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

// Rows of `view` tall enough for accented capitals and cedillas whatever
// the font: Qt makes a row as tall as the font's ascent and descent, which
// the accent of "É" passes in common fonts, and clips what passes.
void giveRowsRoomForAccents(QAbstractItemView& view);

// A grid that shows `model` and lets nothing be edited in place: one row (or
// one cell) selected at a time, no word wrap, no row numbers; Tab leaves it.
QTableView* makeReadOnlyGrid(QWidget* parent, const QString& objectName, const QString& accessibleName,
                             QAbstractItemModel* model,
                             QAbstractItemView::SelectionBehavior selection = QAbstractItemView::SelectRows);

} // namespace platform

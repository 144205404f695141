#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace testing_support {

// What a shown window gets wrong in its fonts of the moment, one line per
// fault, naming the controls:
// - a label, button, check box or option button whose text (or picture)
//   needs more room than it has: its size hint, or for a wrapping label its
//   longest word and the height its width needs, against its geometry; or
//   one that reaches past its parent;
// - any other widget squeezed below its minimum size hint (a calendar below
//   its size hint, where it starts eliding day names); scrolled areas are
//   exempt, they show any part of their contents;
// - two visible sibling controls (texts, buttons, inputs, lists, frames)
//   that lie over each other. Pictures without text may lie under or over
//   other controls.
// The parts of Qt's own composite controls (a calendar's buttons, a scroll
// bar's container) are checked like any other. The window must be shown
// (laid out) first; sizes are measured with the fonts actually in use, so
// run it under more than one application font.
QStringList layoutProblems(const QWidget& window);

// The visible sibling controls lying over `widget` (raised above it).
QList<QWidget*> coveringSiblings(const QWidget* widget);

// "Label2_1 (QLabel, "Amount realised...")" for messages.
QString describeControl(const QWidget* widget);

} // namespace testing_support

#pragma once

#include <QRect>

class QWidget;

namespace app {

// Moves a window to the middle of its screen.
void centreOnScreen(QWidget& window);

// The main window's placement in the user's settings (organisation and
// application "Budgora", group "Settings"), in twips.
struct Placement {
    double left = 1000;
    double top = 1000;
    double width = 6500;
    double height = 6500;
};

Placement readPlacement();
void storePlacement(const Placement& placement);

// Conversions between a window's outer bounds in pixels and a placement.
Placement placementOf(const QRect& outerBounds);
QRect boundsOf(const Placement& placement);

} // namespace app

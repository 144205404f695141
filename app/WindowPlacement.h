#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace app {

// Moves a window to the middle of its screen.
void centreOnScreen(QWidget& window);

// The main window's placement in the user's settings (organisation and
// application "Budgora", group "Settings"): its outer bounds, frame
// included, in twips.
struct Placement {
    double left = 1000;
    double top = 1000;
    double width = 6500;
    double height = 6500;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// What the settings hold: the placement when all four values are there, and
// the window frame's margins (pixels) seen when it was stored, which turn the
// outer bounds back into the window's own bounds before any frame exists.
struct StoredPlacement {
    std::optional<Placement> placement;
    QMargins frame;
};

StoredPlacement readPlacement();
void storePlacement(const Placement& placement, const QMargins& frame);

// Conversions between a window's outer bounds in pixels and a placement.
Placement placementOf(const QRect& outerBounds);
QRect boundsOf(const Placement& placement);

// The outer bounds the main window opens with: the stored ones when their
// size is sensible, moved fully onto the nearest screen unless two thirds of
// the window are on one already; else two thirds of the primary screen's
// available width and nine tenths of its height, centred.
QRect openingBounds(const std::optional<Placement>& stored, const QList<QRect>& availableScreens);

// The window's own bounds (inside the frame) for outer bounds and back.
QRect innerBounds(const QRect& outer, const QMargins& frame);
QRect outerBounds(const QRect& inner, const QMargins& frame);

// What is stored at exit. The placement read at start is kept as it was
// when the window still has the bounds it opened with, so that a start and a
// quit change nothing (pixels are coarser than twips).
Placement placementToStore(const QRect& outerNow, const QRect& outerAtOpening,
                           const std::optional<Placement>& readAtOpening);

} // namespace app

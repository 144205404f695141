/*
 * Computes each toolbar button's frame and picture rectangles from its left-to-right slot, and
 * shifts them by fixed amounts on press and release. Order maps slots to button indexes, and
 * position inverts that map by a linear search. Press and release read a button's state only from
 * its frame's current size, so a press must be undone by a release before the next press succeeds.
 */
#include "app/ToolbarGeometry.h"

namespace app {

namespace {

// Button indexes from left to right.
constexpr std::array<int, ToolbarGeometry::AllButtons> Order = {0, 1, 8, 2, 3, 4, 5, 6, 7, 9};

} // namespace

ToolbarGeometry::ToolbarGeometry()
{
    for (int index = 0; index < AllButtons; ++index) {
        // Example: button 8 sits in slot 2, so its frame and picture start at 2 × 960 = 1920 and
        // 1920 + 127 = 2047 twips.
        const int left = position(index) * Pitch;
        frames_.at(index) = {left, FrameTop, FrameWidth, FrameHeight};
        pictures_.at(index) = {left + PictureInsetX, FrameTop + PictureInsetY, PictureWidth, PictureHeight};
    }
}

int ToolbarGeometry::position(int index)
{
    for (int p = 0; p < AllButtons; ++p)
        if (Order.at(p) == index)
            return p;
    // Reached only for an index that no slot holds; the constructor only passes 0 to AllButtons -
    // 1.
    return -1;
}

int ToolbarGeometry::indexAt(int position) { return Order.at(position); }

bool ToolbarGeometry::isAtRest(int index) const
{
    const Rect& f = frame(index);
    return f.width == FrameWidth && f.height == FrameHeight;
}

bool ToolbarGeometry::isPressed(int index) const
{
    const Rect& f = frame(index);
    return f.width == FrameWidth - PressShrink && f.height == FrameHeight - PressShrink;
}

bool ToolbarGeometry::press(int index)
{
    if (!isAtRest(index))
        return false;
    Rect& f = frames_.at(index);
    Rect& p = pictures_.at(index);
    p.left += PressOffset;
    p.top += PressOffset;
    f = {f.left + PressOffset, f.top + PressOffset, f.width - PressShrink, f.height - PressShrink};
    return true;
}

bool ToolbarGeometry::release(int index)
{
    if (!isPressed(index))
        return false;
    Rect& f = frames_.at(index);
    Rect& p = pictures_.at(index);
    p.left -= PressOffset;
    p.top -= PressOffset;
    f = {f.left - PressOffset, f.top - PressOffset, f.width + PressShrink, f.height + PressShrink};
    return true;
}

} // namespace app

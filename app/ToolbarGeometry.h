#pragma once

#include <array>

namespace app {

// Places and sizes of the toolbar's buttons, in twips: the nine it has
// always had, then the charts' button at the right end. Button i is a
// frame that receives the mouse with its picture lying on it; a press moves
// both 10 twips right and down and makes the frame 40 twips smaller, a
// release puts them back.
class ToolbarGeometry {
public:
    static constexpr int ButtonCount = 9;
    static constexpr int ChartsButton = 9;
    static constexpr int AllButtons = ButtonCount + 1;
    static constexpr int StripHeight = 915;
    static constexpr int Pitch = 960;
    static constexpr int FrameTop = 90;
    static constexpr int FrameWidth = 975;
    static constexpr int FrameHeight = 750;
    static constexpr int PressOffset = 10;
    static constexpr int PressShrink = 40;
    static constexpr int PictureInsetX = 127;
    static constexpr int PictureInsetY = 75;
    static constexpr int PictureWidth = 720;
    static constexpr int PictureHeight = 600;

    struct Rect {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    ToolbarGeometry();

    // Left-to-right position (0 to 9) of a button index.
    static int position(int index);
    // The button index shown at a position.
    static int indexAt(int position);

    const Rect& frame(int index) const { return frames_.at(index); }
    const Rect& picture(int index) const { return pictures_.at(index); }

    bool isAtRest(int index) const;
    bool isPressed(int index) const;

    // Presses a button at rest; false (and nothing changes) otherwise.
    bool press(int index);
    // Releases a pressed button; false (and nothing changes) for one at rest.
    bool release(int index);

private:
    std::array<Rect, AllButtons> frames_;
    std::array<Rect, AllButtons> pictures_;
};

} // namespace app

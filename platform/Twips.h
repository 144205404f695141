#pragma once

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform {

// A twip is 1/1440 inch; window sizes and places kept in twips are turned
// into pixels with the screen's logical resolution.
inline double logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

inline int twipsToPixels(double twips) { return int(std::lround(twips * logicalDpi() / 1440.0)); }
inline double pixelsToTwips(int pixels) { return pixels * 1440.0 / logicalDpi(); }

} // namespace platform

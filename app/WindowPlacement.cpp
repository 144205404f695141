/*
 * Reads and writes the main window's outer bounds in twips, together with the frame margins seen
 * when they were stored, and converts between twips and pixels. readPlacement and storePlacement
 * share one settings group and key set. openingBounds checks a stored size against the union of
 * the screens, then keeps the window where it is or moves it onto the screen showing most of it.
 * placementToStore returns the placement read at start unchanged when the window never moved, so
 * the round trip through pixels does not make the stored values drift.
 */
#include "app/WindowPlacement.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace app {

namespace {

const char* const Keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
const char* const FrameKeys[] = {"FrameLeft", "FrameTop", "FrameRight", "FrameBottom"};

// Smaller than this, the window is unusable.
constexpr int MinimumSide = 120;

// Empty when the key is missing or its text is not a number, so readPlacement can tell a missing
// value from a stored zero.
std::optional<double> readValue(QSettings& settings, const char* key)
{
    bool ok = false;
    const double value = settings.value(QLatin1String(key)).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool sensibleSize(const QRect& bounds, const QList<QRect>& screens)
{
    // The bounding rectangle of all screens: a window may span screens but may not be wider or
    // taller than that whole extent.
    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    return bounds.width() >= MinimumSide && bounds.height() >= MinimumSide && bounds.width() <= desktop.width() &&
           bounds.height() <= desktop.height();
}

// Zero for an empty rectangle, such as the intersection of rectangles that do not meet; the
// product is taken in 64 bits so large sizes cannot overflow.
qint64 area(const QRect& rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }

// The screen holding the largest part of `bounds`, else the closest one.
QRect nearestScreen(const QRect& bounds, const QList<QRect>& screens)
{
    const auto distance = [&bounds](const QRect& screen) {
        // Horizontal gap between the rectangles, zero when their spans overlap; a screen starting
        // at 1920 and a window whose right edge is 1800 give 120.
        const int dx = std::max({0, screen.left() - bounds.right(), bounds.left() - screen.right()});
        const int dy = std::max({0, screen.top() - bounds.bottom(), bounds.top() - screen.bottom()});
        return qint64(dx) * dx + qint64(dy) * dy;
    };
    // The largest shown area comes first; ties, including no overlap at all, go to the smallest
    // squared distance. The caller never passes an empty screen list, which min_element would not
    // allow to be dereferenced.
    return *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        const qint64 shownA = area(a & bounds), shownB = area(b & bounds);
        if (shownA != shownB)
            return shownA > shownB;
        return distance(a) < distance(b);
    });
}

// Kept where it was when at least two thirds of it, its top edge included,
// is on one screen; otherwise moved (and shrunk if need be) fully onto the
// nearest screen.
QRect onScreen(const QRect& bounds, const QList<QRect>& screens)
{
    const QRect screen = nearestScreen(bounds, screens);
    const QRect shown = bounds & screen;
    // Example: a 900 × 600 window with 400 000 of its 540 000 pixels on the screen stays, since 1
    // 200 000 ≥ 1 080 000, but only if the intersection begins on the window's top row.
    if (3 * area(shown) >= 2 * area(bounds) && shown.top() == bounds.top())
        return bounds;
    const QSize size = bounds.size().boundedTo(screen.size());
    // right() is left() + width() - 1, hence the + 1. Because size is bounded to the screen, the
    // upper limit is never below the lower one, as std::clamp requires.
    const int left = std::clamp(bounds.left(), screen.left(), screen.right() + 1 - size.width());
    const int top = std::clamp(bounds.top(), screen.top(), screen.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

} // namespace

void centreOnScreen(QWidget& window)
{
    // Falls back to the primary screen before the window is tied to one; with no screen at all the
    // window is not moved.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Frame geometry is used so that the title bar counts in the centring.
    const QSize size = window.frameGeometry().size();
    window.move(available.left() + (available.width() - size.width()) / 2,
                available.top() + (available.height() - size.height()) / 2);
}

StoredPlacement readPlacement()
{
    QSettings settings(QStringLiteral("Budgora"), QStringLiteral("Budgora"));
    settings.beginGroup(QStringLiteral("Settings"));
    StoredPlacement stored;
    double values[4];
    // All four keys must hold numbers; otherwise placement stays empty and openingBounds uses the
    // centred default size.
    bool complete = true;
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = readValue(settings, Keys[i]);
        complete = complete && value.has_value();
        values[i] = value.value_or(0);
    }
    if (complete)
        stored.placement = Placement{values[0], values[1], values[2], values[3]};
    int margins[4];
    for (int i = 0; i < 4; ++i) {
        // A frame is a few pixels to a title bar; anything else is not one.
        const double margin = readValue(settings, FrameKeys[i]).value_or(0);
        // A missing value, or one outside 0 to 200, becomes 0.
        margins[i] = margin >= 0 && margin <= 200 ? int(margin) : 0;
    }
    stored.frame = QMargins(margins[0], margins[1], margins[2], margins[3]);
    return stored;
}

void storePlacement(const Placement& placement, const QMargins& frame)
{
    QSettings settings(QStringLiteral("Budgora"), QStringLiteral("Budgora"));
    settings.beginGroup(QStringLiteral("Settings"));
    const double values[] = {placement.left, placement.top, placement.width, placement.height};
    for (int i = 0; i < 4; ++i)
        settings.setValue(QLatin1String(Keys[i]), QString::number(float(values[i])));
    const int margins[] = {frame.left(), frame.top(), frame.right(), frame.bottom()};
    for (int i = 0; i < 4; ++i)
        settings.setValue(QLatin1String(FrameKeys[i]), QString::number(margins[i]));
    settings.endGroup();
    // Flushed now rather than only when settings is destroyed.
    settings.sync();
}

Placement placementOf(const QRect& outerBounds)
{
    return {platform::pixelsToTwips(outerBounds.left()), platform::pixelsToTwips(outerBounds.top()),
            platform::pixelsToTwips(outerBounds.width()), platform::pixelsToTwips(outerBounds.height())};
}

QRect boundsOf(const Placement& placement)
{
    return {platform::twipsToPixels(placement.left), platform::twipsToPixels(placement.top),
            platform::twipsToPixels(placement.width), platform::twipsToPixels(placement.height)};
}

QRect openingBounds(const std::optional<Placement>& stored, const QList<QRect>& availableScreens)
{
    if (stored) {
        const QRect bounds = boundsOf(*stored);
        if (!availableScreens.isEmpty() && sensibleSize(bounds, availableScreens))
            return onScreen(bounds, availableScreens);
    }
    // With no screens, the default Placement converted to pixels serves as the area to size and
    // centre in.
    const QRect primary = availableScreens.isEmpty() ? boundsOf(Placement{}) : availableScreens.front();
    // Tall enough for the entry window on the usual screens.
    const QSize size(primary.width() * 2 / 3, primary.height() * 9 / 10);
    // Example: a 1920 × 1080 screen at the origin gives 1280 × 972 at (320, 54).
    return {primary.left() + (primary.width() - size.width()) / 2, primary.top() + (primary.height() - size.height()) / 2,
            size.width(), size.height()};
}

QRect innerBounds(const QRect& outer, const QMargins& frame) { return outer.marginsRemoved(frame); }

QRect outerBounds(const QRect& inner, const QMargins& frame) { return inner.marginsAdded(frame); }

Placement placementToStore(const QRect& outerNow, const QRect& outerAtOpening,
                           const std::optional<Placement>& readAtOpening)
{
    // All three conditions must hold: a placement was read, the window is still at its opening
    // bounds, and those bounds came from that placement. After any move or resize, the current
    // bounds are converted afresh.
    if (readAtOpening && outerNow == outerAtOpening && boundsOf(*readAtOpening) == outerAtOpening)
        return *readAtOpening;
    return placementOf(outerNow);
}

} // namespace app

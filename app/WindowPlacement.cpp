#include "app/WindowPlacement.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace app {

namespace {

const char* const Keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};

double readValue(QSettings& settings, const char* key, double defaultValue)
{
    bool ok = false;
    const double value = settings.value(QLatin1String(key)).toDouble(&ok);
    return ok ? value : defaultValue;
}

} // namespace

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    window.move(available.left() + (available.width() - size.width()) / 2,
                available.top() + (available.height() - size.height()) / 2);
}

Placement readPlacement()
{
    QSettings settings(QStringLiteral("Budgora"), QStringLiteral("Budgora"));
    settings.beginGroup(QStringLiteral("Settings"));
    const Placement defaults;
    return {readValue(settings, Keys[0], defaults.left), readValue(settings, Keys[1], defaults.top),
            readValue(settings, Keys[2], defaults.width), readValue(settings, Keys[3], defaults.height)};
}

void storePlacement(const Placement& placement)
{
    QSettings settings(QStringLiteral("Budgora"), QStringLiteral("Budgora"));
    settings.beginGroup(QStringLiteral("Settings"));
    const double values[] = {placement.left, placement.top, placement.width, placement.height};
    for (int i = 0; i < 4; ++i)
        settings.setValue(QLatin1String(Keys[i]), QString::number(float(values[i])));
    settings.endGroup();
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

} // namespace app

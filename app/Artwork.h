#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace app {

// The program's pictures, drawn rather than loaded.
QPixmap toolbarPicture(int index, QSize size);
QPixmap toolbarBackground(QSize size);
QPixmap splashPicture(QSize size);
QPixmap wizardPicture(QSize size);
QIcon programIcon();

} // namespace app

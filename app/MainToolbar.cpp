#include "app/MainToolbar.h"

#include "app/Artwork.h"
#include "app/MainMenus.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace app {

namespace {

const char* const ToolbarIndexProperty = "toolbarIndex";

QRect pixelsOf(const ToolbarGeometry::Rect& r)
{
    return {platform::twipsToPixels(r.left), platform::twipsToPixels(r.top), platform::twipsToPixels(r.width),
            platform::twipsToPixels(r.height)};
}

} // namespace

MainToolbar::MainToolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(platform::twipsToPixels(ToolbarGeometry::StripHeight));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setMouseTracking(true);
    installEventFilter(this);

    ImgBackground = new QLabel(this);
    ImgBackground->setObjectName(QStringLiteral("ImgBackground"));
    ImgBackground->setScaledContents(true);
    ImgBackground->setPixmap(toolbarBackground(QSize(64, height())));
    ImgBackground->setMouseTracking(true);
    ImgBackground->installEventFilter(this);

    for (int index = 0; index < ToolbarGeometry::ButtonCount; ++index) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("CoolBar_%1").arg(index));
        frame->setFrameStyle(QFrame::NoFrame);
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("CoolBarImageColor_%1").arg(index));
        picture->setScaledContents(true);
        const ToolbarGeometry::Rect& p = geometry_.picture(index);
        picture->setPixmap(
            toolbarPicture(index, QSize(platform::twipsToPixels(p.width), platform::twipsToPixels(p.height))));
        const ToolbarButton& button = toolbarButtons().at(index);
        for (QWidget* part : {static_cast<QWidget*>(frame), static_cast<QWidget*>(picture)}) {
            part->setProperty(ToolbarIndexProperty, index);
            part->setToolTip(QString::fromLatin1(button.tooltip));
            part->setMouseTracking(true);
            part->installEventFilter(this);
        }
        CoolBar.at(index) = frame;
        CoolBarImageColor.at(index) = picture;
        applyGeometry(index);
        picture->raise();
        offerButton(index, button.offeredAtStart);
    }
}

void MainToolbar::offerButton(int index, bool offered)
{
    CoolBar.at(index)->setVisible(offered);
    CoolBarImageColor.at(index)->setVisible(offered);
}

void MainToolbar::applyGeometry(int index)
{
    CoolBar.at(index)->setGeometry(pixelsOf(geometry_.frame(index)));
    CoolBarImageColor.at(index)->setGeometry(pixelsOf(geometry_.picture(index)));
}

void MainToolbar::setBorder(int index, bool shown)
{
    if (index < 0 || index >= ToolbarGeometry::ButtonCount)
        return;
    CoolBar.at(index)->setFrameStyle(shown ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    CoolBar.at(index)->setLineWidth(1);
}

void MainToolbar::MoveMouse(int index)
{
    if (highlightedButton_ != -1 && highlightedButton_ != index)
        setBorder(highlightedButton_, false);
    highlightedButton_ = index;
    setBorder(index, true);
}

void MainToolbar::ButtonDown(int index)
{
    if (geometry_.press(index))
        applyGeometry(index);
}

void MainToolbar::ButtonUp(int index)
{
    if (!geometry_.release(index))
        return;
    applyGeometry(index);
    emit buttonReleased(index);
}

void MainToolbar::ClearToolbarHighlight()
{
    setBorder(highlightedButton_, false);
    highlightedButton_ = -1;
}

void MainToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ImgBackground->setGeometry(rect());
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant index = watched->property(ToolbarIndexProperty);
    if (index.isValid()) {
        // A release arrives at the part that was pressed, wherever the pointer is.
        switch (event->type()) {
        case QEvent::MouseMove: MoveMouse(index.toInt()); return true;
        case QEvent::MouseButtonPress: ButtonDown(index.toInt()); return true;
        case QEvent::MouseButtonRelease: ButtonUp(index.toInt()); return true;
        default: break;
        }
    } else if (event->type() == QEvent::MouseMove) {
        ClearToolbarHighlight();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app

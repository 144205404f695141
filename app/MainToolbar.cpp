/*
 * Builds the picture toolbar and turns mouse, keyboard and accessibility input into presses of its
 * buttons. Each button index gets a CoolBarFrame with a QLabel picture above it, and both carry
 * the index as a property. MainToolbar's event filter reads that property to route mouse moves,
 * presses and releases to MoveMouse, ButtonDown and ButtonUp, while keys and assistive tools reach
 * the same two methods through the frame. ToolbarGeometry holds which button is pressed and where
 * its parts lie, and the widgets are moved only when press or release reports a change. Only a
 * release that ends a press emits buttonReleased.
 */
#include "app/MainToolbar.h"

#include "app/Artwork.h"
#include "app/MainMenus.h"
#include "platform/Twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace app {

namespace {

// Set on both parts of every button and on nothing else, so the event filter gets an invalid
// QVariant for the background and the toolbar itself.
const char* const ToolbarIndexProperty = "toolbarIndex";

QRect pixelsOf(const ToolbarGeometry::Rect& r)
{
    // Each edge is converted on its own, so width and height are rounded separately rather than
    // derived from converted corners.
    return {platform::twipsToPixels(r.left), platform::twipsToPixels(r.top), platform::twipsToPixels(r.width),
            platform::twipsToPixels(r.height)};
}

bool isPressKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // Enter on the keypad arrives with KeypadModifier, so that alone is allowed; Shift+Space
        // or Ctrl+Enter go on to QFrame unhandled.
        return event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    default:
        return false;
    }
}

// What assistive tools see of a toolbar button: a button named by its
// tooltip, with the press action.
class AccessibleToolbarButton final : public QAccessibleWidget {
public:
    explicit AccessibleToolbarButton(CoolBarFrame* button) : QAccessibleWidget(button, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        // The tooltip stands in only while no accessible name has been set on the frame.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // Any other action name is ignored; the press goes through click, so it runs the command
        // exactly as a mouse click would.
        if (action == pressAction())
            static_cast<CoolBarFrame*>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }
};

// Returning nullptr for every other class lets Qt build the usual interface for them; the widget
// check comes before the cast.
QAccessibleInterface* toolbarButtonAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(CoolBarFrame::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleToolbarButton(static_cast<CoolBarFrame*>(object));
    return nullptr;
}

} // namespace

CoolBarFrame::CoolBarFrame(MainToolbar& toolbar, int index) : QFrame(&toolbar), toolbar_(toolbar), index_(index)
{
    // A function-local static runs its initializer once, so the factory is installed by the first
    // frame only, before any tool asks about it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toolbarButtonAccessible);
        return true;
    }();
    (void)factoryInstalled;
    // For example, index 3 gives CoolBar_3.
    setObjectName(QStringLiteral("CoolBar_%1").arg(index));
    setFrameStyle(QFrame::NoFrame);
    // Tab reaches the frame but a click does not focus it, so clicking a button leaves focus where
    // it was.
    setFocusPolicy(Qt::TabFocus);
}

void CoolBarFrame::click()
{
    // The release emits buttonReleased only when the geometry takes the button as pressed at that
    // moment.
    toolbar_.ButtonDown(index_);
    toolbar_.ButtonUp(index_);
}

void CoolBarFrame::keyPressEvent(QKeyEvent* event)
{
    if (!isPressKey(event)) {
        QFrame::keyPressEvent(event);
        return;
    }
    // Held keys send repeats; only the first press counts, and the matching release below likewise
    // ignores repeats.
    if (!event->isAutoRepeat())
        toolbar_.ButtonDown(index_);
}

void CoolBarFrame::keyReleaseEvent(QKeyEvent* event)
{
    if (!isPressKey(event)) {
        QFrame::keyReleaseEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        toolbar_.ButtonUp(index_); // a button at rest (pressed elsewhere) stays so
}

void CoolBarFrame::focusInEvent(QFocusEvent* event)
{
    // Repaints so paintEvent draws or drops the focus rectangle.
    QFrame::focusInEvent(event);
    update();
}

void CoolBarFrame::focusOutEvent(QFocusEvent* event)
{
    // Leaving by Tab while Space is held puts the button back at rest without running its command.
    toolbar_.cancelPress(index_);
    QFrame::focusOutEvent(event);
    update();
}

void CoolBarFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    // The focus shows around the picture.
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Inset 2 pixels on each side: a 40 by 30 frame gets a 36 by 26 rectangle at (2, 2).
    focus.rect = rect().adjusted(2, 2, -2, -2);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

MainToolbar::MainToolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(platform::twipsToPixels(ToolbarGeometry::StripHeight));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // With tracking on, moves without a held button reach the filter, and a move over the bare
    // toolbar clears the highlight.
    setMouseTracking(true);
    installEventFilter(this);

    ImgBackground = new QLabel(this);
    ImgBackground->setObjectName(QStringLiteral("ImgBackground"));
    ImgBackground->setScaledContents(true);
    // A 64-pixel-wide strip stretched by setScaledContents to whatever size resizeEvent gives the
    // label.
    ImgBackground->setPixmap(toolbarBackground(QSize(64, height())));
    ImgBackground->setMouseTracking(true);
    ImgBackground->installEventFilter(this);

    for (int index = 0; index < ToolbarGeometry::AllButtons; ++index) {
        auto* frame = new CoolBarFrame(*this, index);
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
        // Both array slots must be filled before this, since applyGeometry reads them.
        applyGeometry(index);
        // The picture is kept above its frame; both carry the index, so the mouse over either
        // counts for the button.
        picture->raise();
        // A button not offered at start hides both parts until offerButton is called again.
        offerButton(index, button.offeredAtStart);
    }
    // The Tab key goes from left to right.
    for (int position = 1; position < ToolbarGeometry::AllButtons; ++position)
        setTabOrder(CoolBar.at(ToolbarGeometry::indexAt(position - 1)), CoolBar.at(ToolbarGeometry::indexAt(position)));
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
    // Out-of-range indexes are ignored, -1 included, which ClearToolbarHighlight passes when
    // nothing is highlighted.
    if (index < 0 || index >= ToolbarGeometry::AllButtons)
        return;
    CoolBar.at(index)->setFrameStyle(shown ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    CoolBar.at(index)->setLineWidth(1);
}

void MainToolbar::MoveMouse(int index)
{
    // Moving within the same button only sets its border again.
    if (highlightedButton_ != -1 && highlightedButton_ != index)
        setBorder(highlightedButton_, false);
    highlightedButton_ = index;
    setBorder(index, true);
}

void MainToolbar::ButtonDown(int index)
{
    // press returns false when nothing changes, and then the widgets are left where they are.
    if (geometry_.press(index))
        applyGeometry(index);
}

void MainToolbar::ButtonUp(int index)
{
    // A release with no press before it, or after cancelPress, changes nothing and runs no
    // command.
    if (!geometry_.release(index))
        return;
    applyGeometry(index);
    emit buttonReleased(index);
}

void MainToolbar::cancelPress(int index)
{
    // Same geometry change as ButtonUp, but no signal.
    if (geometry_.release(index))
        applyGeometry(index);
}

void MainToolbar::ClearToolbarHighlight()
{
    setBorder(highlightedButton_, false);
    highlightedButton_ = -1;
}

void MainToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The background is refitted to the whole toolbar on every resize.
    ImgBackground->setGeometry(rect());
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant index = watched->property(ToolbarIndexProperty);
    if (index.isValid()) {
        // A release arrives at the part that was pressed, wherever the pointer is.
        switch (event->type()) {
        // Returning true keeps QFrame and QLabel from handling these mouse events themselves.
        case QEvent::MouseMove: MoveMouse(index.toInt()); return true;
        case QEvent::MouseButtonPress: ButtonDown(index.toInt()); return true;
        case QEvent::MouseButtonRelease: ButtonUp(index.toInt()); return true;
        default: break;
        }
    } else if (event->type() == QEvent::MouseMove) {
        // A move over the background or the toolbar itself means the pointer has left every
        // button.
        ClearToolbarHighlight();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app

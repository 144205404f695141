/*
 * Applies a window's WindowRules for the main window: arrangeOthers closes and hides other
 * windows, leave() acts as the window stops being active, and a hover watch ends the toolbar's
 * highlight on any mouse move over the window.
 */
#include "platform/Registry.h"

#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

class HoverWatch final : public QObject {
public:
    // A child of the window, so the watch is deleted with it; the workspace must outlive the
    // window.
    HoverWatch(Workspace& workspace, QWidget& window) : QObject(&window), workspace_(workspace) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            workspace_.clearToolbarHighlight();
        // The move is never consumed: it goes on to the control as before.
        return QObject::eventFilter(watched, event);
    }

private:
    Workspace& workspace_;
};

} // namespace

void endToolbarHighlightOnHover(Workspace& workspace, QWidget& window)
{
    auto* watch = new HoverWatch(workspace, window);
    window.installEventFilter(watch);
    // Only controls that exist now are watched; a control added later is not.
    for (QWidget* control : window.findChildren<QWidget*>())
        control->installEventFilter(watch);
}

void arrangeOthers(Workspace& workspace, const WindowRules& rules)
{
    for (const WindowId& id : rules.closes)
        workspace.closeWindow(id);
    for (const WindowId& id : rules.hides)
        workspace.hideWindow(id);
}

void leave(Workspace& workspace, const WindowId& id, const WindowRules& rules)
{
    switch (rules.whenLeft) {
    case WindowRules::Leaving::Hides:
        workspace.hideWindow(id);
        break;
    case WindowRules::Leaving::Closes:
        workspace.closeWindow(id);
        break;
    case WindowRules::Leaving::Stays:
        break;
    }
}

} // namespace platform

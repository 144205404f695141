#pragma once

#include "platform/Registry.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>

class QMdiArea;
class QMdiSubWindow;

namespace app {

// The working windows inside the main window's area: built by their factories
// when first shown, kept while hidden, destroyed when closed. It follows which
// one is active, applies the rules each was registered with (the windows it
// closes and hides, its active entries, what it does when left) through the
// workspace, and tells the window (platform::WorkingWindow).
class WorkingWindows : public QObject {
    Q_OBJECT
public:
    WorkingWindows(QMdiArea& area, platform::Workspace& workspace);
    ~WorkingWindows() override;

    void setFactory(const platform::WindowId& id, platform::WindowFactory factory, const platform::WindowRules& rules);
    // The window registered as offering `offer`; empty when none is.
    platform::WindowId offering(platform::Offer offer) const;
    // The windows that some rule names but that no subsystem registered.
    QStringList unknownNames() const;

    QWidget* find(platform::WindowId id) const;
    // The window, built hidden when needed; nullptr without a factory. A
    // refusal of the factory is thrown.
    QWidget* build(platform::WindowId id);
    // Shows (building it when needed) a window and makes it the active one;
    // a window that fails to build is reported unless `silent`. False when
    // none is shown.
    bool open(platform::WindowId id, bool silent);
    void hide(platform::WindowId id);
    void close(platform::WindowId id);

private:
    struct Kind {
        platform::WindowFactory factory;
        platform::WindowRules rules;
    };

    QMdiSubWindow* subWindow(platform::WindowId id) const;
    void onSubWindowActivated(QMdiSubWindow* window);
    void activateLatestVisibleExcept(QMdiSubWindow* leaving);
    // Tells a window that it became or stopped being the active one.
    void setActive(QMdiSubWindow* sub, bool active);
    static void placeCentred(QMdiSubWindow& sub);

    QMdiArea& area_;
    platform::Workspace& workspace_;
    std::map<platform::WindowId, Kind> kinds_;
    std::map<platform::WindowId, QPointer<QMdiSubWindow>> windows_;
    QPointer<QMdiSubWindow> activeWindow_;
};

} // namespace app

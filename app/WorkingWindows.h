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
// one is active, tells the window (platform::WorkingWindow) and enables its
// active entries through the workspace.
class WorkingWindows : public QObject {
    Q_OBJECT
public:
    WorkingWindows(QMdiArea& area, platform::Workspace& workspace);
    ~WorkingWindows() override;

    void setFactory(platform::WindowId id, platform::WindowFactory factory, const QStringList& activeEntries);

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
        QStringList activeEntries;
    };

    QMdiSubWindow* subWindow(platform::WindowId id) const;
    void onSubWindowActivated(QMdiSubWindow* window);
    void activateLatestVisibleExcept(QMdiSubWindow* leaving);
    // Tells a window that it became or stopped being the active one.
    void setActive(QMdiSubWindow* sub, bool active);

    QMdiArea& area_;
    platform::Workspace& workspace_;
    std::map<platform::WindowId, Kind> kinds_;
    std::map<platform::WindowId, QPointer<QMdiSubWindow>> windows_;
    QPointer<QMdiSubWindow> activeWindow_;
};

} // namespace app

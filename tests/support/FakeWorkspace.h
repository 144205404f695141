#pragma once

#include "platform/Workspace.h"

#include <QMdiArea>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>

class QMdiSubWindow;

namespace testing_support {

// A main window stand-in for window tests: hosts the working windows in a
// QMdiArea, builds them on request from factories the test registers, and
// records every request made of it.
class FakeWorkspace final : public platform::Workspace {
public:
    using Factory = std::function<QWidget*(platform::Workspace&)>;

    FakeWorkspace();
    ~FakeWorkspace() override;

    // Hosts `window` (the workspace takes it) as the window `id`.
    QMdiSubWindow* host(platform::WindowId id, QWidget* window);

    QWidget* findWindow(platform::WindowId id) const override;
    void showWindow(platform::WindowId id) override;
    void hideWindow(platform::WindowId id) override;
    void closeWindow(platform::WindowId id) override;
    void setMenuEnabled(const QString& objectName, bool enabled) override;
    void setMenuVisible(const QString& objectName, bool visible) override;
    void refreshStatusTotals() override;
    void showStatusLine(const QString& text) override;
    void refreshSearchLists() override;
    void discardFollowUp() override;
    void clearToolbarHighlight() override;
    void saveOptions() override;
    QWidget* mainWidget() override { return &area; }

    // How many requests of that name were made ("refreshStatusTotals", ...).
    int count(const QString& request) const { return int(requests.count(request)); }

    QMdiArea area;
    std::map<platform::WindowId, Factory> factories;
    std::map<platform::WindowId, QPointer<QMdiSubWindow>> windows;
    // Each request, by method name; closeWindow etc. followed by ":" and the id.
    QStringList requests;
    std::map<QString, bool> menuEnabled;
    std::map<QString, bool> menuVisible;
    QStringList statusLines;
};

QString windowName(platform::WindowId id);

} // namespace testing_support

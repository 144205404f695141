#pragma once

#include "budget/Changes.h"
#include "platform/Registry.h"
#include "platform/Session.h"

#include <QMdiArea>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>

class QMdiSubWindow;

namespace testing_support {

// A main window stand-in for window tests: hosts the working windows in a
// QMdiArea, builds them on request from the factories registered with it (by
// a subsystem's install or by the test), enables a window's active entries as
// the main window does, and records every request made of it.
//
// It also stands in for the views that follow the session's budget, whatever
// subsystem is installed: each committed change is recorded as what it makes
// them do, "refreshStatusTotals" (the status line), "refreshSearchLists"
// (the search lists, which also go stale: searchListsStale) and
// "discardFollowUp" (the follow-up). A test writes behind their back through
// testing_support::quietly.
class FakeWorkspace final : public platform::Workspace, public platform::Registry {
public:
    explicit FakeWorkspace(platform::Session& session);
    ~FakeWorkspace() override;

    // Hosts `window` (the workspace takes it) as the window `id`.
    QMdiSubWindow* host(platform::WindowId id, QWidget* window);

    QWidget* findWindow(platform::WindowId id) const override;
    void showWindow(platform::WindowId id) override;
    void hideWindow(platform::WindowId id) override;
    void closeWindow(platform::WindowId id) override;
    QWidget* ensureWindow(platform::WindowId id) override;
    platform::WindowId windowOffering(platform::Offer offer) const override;
    // Notes the client; without a registered calendar, records "showWindow:Calendar".
    void showCalendarFor(platform::CalendarClient& client) override;
    void setMenuEnabled(const QString& objectName, bool enabled) override;
    void setMenuVisible(const QString& objectName, bool visible) override;
    void popUpMenu(const QString& objectName, QPoint globalPosition) override;
    void refreshStatusTotals() override;
    void showStatusLine(const QString& text) override;
    void refreshSearchLists() override;
    // A search window, when one is hosted, answers; else searchListsStale does.
    bool refreshSearchListsIfStale() override;
    void showStatistics(const platform::StatisticsTexts& texts) override;
    void clearToolbarHighlight() override;
    void saveOptions() override;
    QWidget* mainWidget() override { return &area; }

    void addWindow(const platform::WindowId& id, platform::WindowFactory factory,
                   const platform::WindowRules& rules = {}) override;
    void addCommand(const QString& entry, platform::Command command) override;
    // Runs the command registered for a menu entry; false when there is none.
    bool runCommand(const QString& entry);

    // How many requests of that name were made ("refreshStatusTotals", ...).
    int count(const QString& request) const { return int(requests.count(request)); }

    QMdiArea area;
    std::map<platform::WindowId, platform::WindowFactory> factories;
    std::map<platform::WindowId, platform::WindowRules> rules;
    std::map<platform::WindowId, QStringList> activeEntries;
    std::map<QString, platform::Command> commands;
    std::map<platform::WindowId, QPointer<QMdiSubWindow>> windows;
    // Each request, by method name; closeWindow etc. followed by ":" and the id.
    QStringList requests;
    std::map<QString, bool> menuEnabled;
    std::map<QString, bool> menuVisible;
    QStringList statusLines;
    // The last statistics line shown, and whether it is shown now.
    platform::StatisticsTexts statistics;
    bool statisticsShown = false;
    // The expenses changed since the (stand-in) search lists were refreshed by AfficherDep's rule.
    bool searchListsStale = false;
    // The window the calendar was last asked for.
    platform::CalendarClient* calendarClient = nullptr;

private:
    void setActiveEntries(QWidget* window, bool enabled);
    // The id a hosted window is known by; empty for none.
    platform::WindowId idOf(QWidget* window) const;
    void budgetChanged(budget::Changes changes);
};


} // namespace testing_support

#include "support/FakeWorkspace.h"

#include <QMdiSubWindow>

namespace testing_support {

FakeWorkspace::FakeWorkspace(platform::Session& session)
{
    // The area gets a fixed size, so arranging and layout checks see the same space on every run.
    area.resize(1000, 750);
    // Connections use `area` as context, so they end when the area is destroyed.
    QObject::connect(&session.db.notices(), &budget::ChangeNotifier::changed, &area,
                     [this](budget::Changes changes) { budgetChanged(changes); });
    // `previous` is a QPointer, so a window destroyed since it was active reads as null instead of
    // dangling. The early return ignores re-activation of the same widget.
    QObject::connect(&area, &QMdiArea::subWindowActivated, &area, [this, previous = QPointer<QWidget>()](QMdiSubWindow* sub) mutable {
        QWidget* now = sub ? sub->widget() : nullptr;
        if (previous == now)
            return;
        // The rules of each window, as the main window applies them.
        if (auto* old = dynamic_cast<platform::WorkingWindow*>(previous.data()))
            old->deactivated();
        setActiveEntries(previous, false);
        if (const platform::WindowId left = idOf(previous); !left.isEmpty())
            platform::leave(*this, left, rules[left]);
        previous = now;
        // Windows whose arrangeWhenBuilt is set were already arranged in ensureWindow, before
        // being built, so they are skipped here.
        if (const platform::WindowId id = idOf(now); !id.isEmpty() && !rules[id].arrangeWhenBuilt)
            platform::arrangeOthers(*this, rules[id]);
        setActiveEntries(now, true);
        if (auto* current = dynamic_cast<platform::WorkingWindow*>(now))
            current->activated();
    });
}

// Translates the change flags into the requests the real views would make. For example, Income
// alone records "refreshStatusTotals" and "discardFollowUp" but leaves the search lists alone.
void FakeWorkspace::budgetChanged(budget::Changes changes)
{
    // The rules of the status line (app/MDIForm1), of the search lists
    // (search/Form1) and of the follow-up (planning/FollowUpLogic.h).
    using budget::Change;
    if (changes & (Change::Expenses | Change::Income | Change::WholeBudget)) {
        requests << QStringLiteral("refreshStatusTotals");
        statisticsShown = false;
    }
    if (changes & (Change::Expenses | Change::WholeBudget)) {
        requests << QStringLiteral("refreshSearchLists");
        searchListsStale = true;
    }
    if (changes & (Change::Expenses | Change::Income | Change::Snapshots | Change::WholeBudget))
        requests << QStringLiteral("discardFollowUp");
}

platform::WindowId FakeWorkspace::idOf(QWidget* window) const
{
    // Linear search; sub-windows already deleted leave null QPointers, which are skipped.
    if (window)
        for (const auto& [id, sub] : windows)
            if (sub && sub->widget() == window)
                return id;
    return {};
}

void FakeWorkspace::setActiveEntries(QWidget* window, bool enabled)
{
    if (const platform::WindowId id = idOf(window); !id.isEmpty())
        for (const QString& entry : activeEntries[id])
            setMenuEnabled(entry, enabled);
}

void FakeWorkspace::addWindow(const platform::WindowId& id, platform::WindowFactory factory,
                              const platform::WindowRules& windowRules)
{
    // Registering an id again replaces its factory, rules and active entries.
    factories[id] = std::move(factory);
    rules[id] = windowRules;
    activeEntries[id] = windowRules.activeEntries;
}

platform::WindowId FakeWorkspace::windowOffering(platform::Offer offer) const
{
    // The map is ordered by id, so when several windows offer the same thing, the smallest id
    // wins.
    for (const auto& [id, windowRules] : rules)
        if (windowRules.offers.testFlag(offer))
            return id;
    return {};
}

void FakeWorkspace::showCalendarFor(platform::CalendarClient& client)
{
    // The client is noted in both branches, so tests can check who asked even when no calendar
    // exists.
    calendarClient = &client;
    if (!windowOffering(platform::Offer::Calendar).isEmpty())
        Workspace::showCalendarFor(client);
    else
        requests << QStringLiteral("showWindow:Calendar"); // the calendar of a subsystem not installed
}

void FakeWorkspace::addCommand(const QString& entry, platform::Command command) { commands[entry] = std::move(command); }

bool FakeWorkspace::runCommand(const QString& entry)
{
    const auto found = commands.find(entry);
    if (found == commands.end())
        return false;
    found->second(*this);
    return true;
}

FakeWorkspace::~FakeWorkspace()
{
    // Disconnecting first keeps sub-window deletion, which may activate another sub-window, from
    // running the activation rules on a workspace that is being destroyed.
    QObject::disconnect(&area, nullptr, nullptr, nullptr);
    for (auto& [id, sub] : windows)
        delete sub.data();
}

QMdiSubWindow* FakeWorkspace::host(platform::WindowId id, QWidget* window)
{
    QMdiSubWindow* sub = area.addSubWindow(window);
    platform::endToolbarHighlightOnHover(*this, *window);
    // Hosting again under an id replaces the map entry.
    windows[id] = sub;
    return sub;
}

QWidget* FakeWorkspace::findWindow(platform::WindowId id) const
{
    const auto found = windows.find(id);
    return found != windows.end() && found->second ? found->second->widget() : nullptr;
}

QWidget* FakeWorkspace::ensureWindow(platform::WindowId id)
{
    // A hosted window is reused; the factory runs only when none exists.
    if (QWidget* window = findWindow(id))
        return window;
    const auto factory = factories.find(id);
    if (factory == factories.end())
        return nullptr;
    if (rules[id].arrangeWhenBuilt)
        platform::arrangeOthers(*this, rules[id]);
    // A factory may return null, and then nothing is hosted and null is returned.
    QWidget* window = factory->second(*this);
    if (window)
        host(id, window);
    return window;
}

void FakeWorkspace::showWindow(platform::WindowId id)
{
    // The request is recorded even when the window cannot be built.
    requests << QStringLiteral("showWindow:") + id;
    if (!ensureWindow(id))
        return;
    // ensureWindow succeeded, so the entry exists; activating it runs the activation lambda above.
    QMdiSubWindow* sub = windows[id];
    sub->show();
    area.setActiveSubWindow(sub);
}

void FakeWorkspace::hideWindow(platform::WindowId id)
{
    requests << QStringLiteral("hideWindow:") + id;
    // findWindow checks for a live entry first, so operator[] never inserts an empty one.
    if (findWindow(id))
        windows[id]->hide();
}

void FakeWorkspace::closeWindow(platform::WindowId id)
{
    requests << QStringLiteral("closeWindow:") + id;
    const auto found = windows.find(id);
    if (found == windows.end())
        return;
    QPointer<QMdiSubWindow> sub = found->second;
    // The entry is erased at once, so findWindow answers null right away and the next ensureWindow
    // builds a fresh window. Deletion itself waits for the event loop.
    windows.erase(found);
    if (sub) {
        sub->hide();
        sub->deleteLater();
    }
}

void FakeWorkspace::setMenuEnabled(const QString& objectName, bool enabled)
{
    requests << QStringLiteral("setMenuEnabled");
    menuEnabled[objectName] = enabled;
}

void FakeWorkspace::setMenuVisible(const QString& objectName, bool visible)
{
    requests << QStringLiteral("setMenuVisible");
    menuVisible[objectName] = visible;
}

void FakeWorkspace::popUpMenu(const QString& objectName, QPoint)
{
    requests << QStringLiteral("popUpMenu:") + objectName;
}

void FakeWorkspace::refreshStatusTotals()
{
    requests << QStringLiteral("refreshStatusTotals");
    statisticsShown = false;
}

void FakeWorkspace::showStatistics(const platform::StatisticsTexts& texts)
{
    requests << QStringLiteral("showStatistics");
    statistics = texts;
    statisticsShown = true;
}

void FakeWorkspace::showStatusLine(const QString& text)
{
    requests << QStringLiteral("showStatusLine");
    statusLines << text;
}

void FakeWorkspace::refreshSearchLists()
{
    requests << QStringLiteral("refreshSearchLists");
    Workspace::refreshSearchLists();
}

bool FakeWorkspace::refreshSearchListsIfStale()
{
    // With no search window hosted, the flag answers, and nothing here clears it.
    if (findWindow(windowOffering(platform::Offer::SearchLists)))
        return Workspace::refreshSearchListsIfStale();
    if (searchListsStale)
        requests << QStringLiteral("refreshSearchLists");
    return searchListsStale;
}
void FakeWorkspace::clearToolbarHighlight() { requests << QStringLiteral("clearToolbarHighlight"); }
void FakeWorkspace::saveOptions() { requests << QStringLiteral("saveOptions"); }

} // namespace testing_support

/*
 * Keeps one QMdiSubWindow per registered id, built through that id's factory on first demand and
 * forgotten when the subwindow is destroyed. kinds_ holds each id's factory and rules, windows_
 * the live subwindows, and activeWindow_ the one last told it is active. Activation changes
 * reported by the area pass through onSubWindowActivated into setActive, which applies the rules
 * through the workspace and calls the window's activated or deactivated hooks. hide and close pick
 * the next active window themselves.
 */
#include "app/WorkingWindows.h"

#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// Set on a window's frame once it has been shown.
constexpr char ShownProperty[] = "budgoraShown";

} // namespace

using platform::WindowId;

WorkingWindows::WorkingWindows(QMdiArea& area, platform::Workspace& workspace) : area_(area), workspace_(workspace)
{
    connect(&area_, &QMdiArea::subWindowActivated, this, &WorkingWindows::onSubWindowActivated);
}

WorkingWindows::~WorkingWindows()
{
    // Disconnected first, so that the area and the subwindows destroyed later cannot call back
    // into this object while it is being destroyed.
    disconnect(&area_, nullptr, this, nullptr);
    for (const auto& entry : windows_)
        if (entry.second)
            disconnect(entry.second.data(), nullptr, this, nullptr);
}

void WorkingWindows::setFactory(const WindowId& id, platform::WindowFactory factory, const platform::WindowRules& rules)
{
    kinds_[id] = Kind{std::move(factory), rules};
}

WindowId WorkingWindows::offering(platform::Offer offer) const
{
    // std::map iterates in key order, so when several kinds offer the same thing, the first id in
    // that order is returned.
    for (const auto& [id, kind] : kinds_)
        if (kind.rules.offers.testFlag(offer))
            return id;
    return {};
}

QStringList WorkingWindows::unknownNames() const
{
    QStringList unknown;
    for (const auto& [id, kind] : kinds_)
        for (const WindowId& named : kind.rules.closes + kind.rules.hides)
            if (!kinds_.contains(named) && !unknown.contains(named))
                unknown << named;
    return unknown;
}

QMdiSubWindow* WorkingWindows::subWindow(WindowId id) const
{
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

QWidget* WorkingWindows::find(WindowId id) const
{
    QMdiSubWindow* sub = subWindow(id);
    return sub ? sub->widget() : nullptr;
}

QWidget* WorkingWindows::build(WindowId id)
{
    if (QMdiSubWindow* sub = subWindow(id))
        return sub->widget();
    const auto kind = kinds_.find(id);
    if (kind == kinds_.end() || !kind->second.factory)
        return nullptr;
    // For kinds that ask for it, the others are arranged by this kind's rules before the factory
    // runs, and setActive then skips arranging on activation.
    if (kind->second.rules.arrangeWhenBuilt)
        platform::arrangeOthers(workspace_, kind->second.rules);
    QWidget* window = kind->second.factory(workspace_);
    if (!window)
        return nullptr;
    // A window may ask for its frame (for instance no title bar) through its own flags.
    const Qt::WindowFlags hints = window->windowFlags() & ~Qt::WindowType_Mask;
    // Only hint bits are passed on; the type bits are masked off so the subwindow keeps its own
    // window type.
    QMdiSubWindow* sub = area_.addSubWindow(window, hints);
    // Closing the subwindow then deletes it and the widget it holds, which is what makes close
    // final while hide only keeps the window out of sight.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    platform::endToolbarHighlightOnHover(workspace_, *window);
    windows_[id] = sub;
    // The entry is erased only if it is null or still points at this subwindow, so a newer window
    // already registered under the same id is not dropped.
    connect(sub, &QObject::destroyed, this, [this, id, sub] {
        const auto found = windows_.find(id);
        if (found != windows_.end() && (found->second.isNull() || found->second.data() == sub))
            windows_.erase(found);
    });
    return window;
}

bool WorkingWindows::open(WindowId id, bool silent)
{
    try {
        if (!build(id))
            return false;
    } catch (const std::exception& error) {
        // No dialog when silent, or when toldByDamageNotice returns true for the error.
        if (!silent && !platform::toldByDamageNotice(error))
            platform::dialogs().information(workspace_.mainWidget(), QStringLiteral("Information"),
                                            QString::fromStdString(error.what()));
        return false;
    }
    QMdiSubWindow* sub = subWindow(id);
    // The flag lives on the subwindow, so a hidden window that is reopened is not centred again,
    // while a closed window that is rebuilt is.
    const bool firstShown = !sub->property(ShownProperty).toBool();
    sub->setProperty(ShownProperty, true);
    sub->show();
    sub->widget()->show();
    if (firstShown && kinds_.at(id).rules.centredWhenFirstShown)
        placeCentred(*sub);
    sub->raise();
    area_.setActiveSubWindow(sub);
    return true;
}

void WorkingWindows::activateLatestVisibleExcept(QMdiSubWindow* leaving)
{
    const QList<QMdiSubWindow*> history = area_.subWindowList(QMdiArea::ActivationHistoryOrder);
    // Walks backwards from the most recently activated window and stops at the first visible one
    // other than leaving; when none qualifies, nothing changes.
    for (auto other = history.crbegin(); other != history.crend(); ++other) {
        if (*other != leaving && (*other)->isVisible()) {
            area_.setActiveSubWindow(*other);
            return;
        }
    }
}

void WorkingWindows::hide(WindowId id)
{
    QMdiSubWindow* sub = subWindow(id);
    if (!sub)
        return;
    sub->hide();
    if (sub != activeWindow_)
        return;
    // The area keeps a hidden window active: the latest visible one takes over.
    activateLatestVisibleExcept(sub);
    // If another window became active, onSubWindowActivated has already updated activeWindow_ and
    // told both windows. Otherwise the hidden window is deactivated here by hand.
    if (activeWindow_ != sub)
        return;
    activeWindow_ = nullptr;
    area_.setActiveSubWindow(nullptr);
    setActive(sub, false);
}

void WorkingWindows::close(WindowId id)
{
    QMdiSubWindow* sub = subWindow(id);
    if (!sub)
        return;
    const bool wasActive = sub == activeWindow_;
    if (wasActive) {
        // The window hears that it is no longer the active one before it goes.
        activeWindow_ = nullptr;
        setActive(sub, false);
    }
    // Erased before close(), so later lookups and the destroyed handler no longer find the
    // subwindow that is going.
    windows_.erase(id);
    sub->close(); // destroyed once control returns to the event loop
    // The area's reaction to the close may already have activated another window; only when none
    // is active is the latest visible one chosen.
    if (wasActive && !activeWindow_)
        activateLatestVisibleExcept(sub);
}

void WorkingWindows::onSubWindowActivated(QMdiSubWindow* window)
{
    if (!window && activeWindow_ && activeWindow_->isVisible() && area_.subWindowList().contains(activeWindow_))
        return; // the whole main window lost the focus: the working window stays the active one
    QMdiSubWindow* previous = activeWindow_;
    if (previous == window)
        return;
    activeWindow_ = window;
    if (previous)
        setActive(previous, false);
    // Rechecked because deactivating the previous window can run code that activates another
    // window, re-entering this handler and changing activeWindow_.
    if (window && window == activeWindow_)
        setActive(window, true);
}

void WorkingWindows::setActive(QMdiSubWindow* sub, bool active)
{
    WindowId id;
    platform::WindowRules rules;
    // A subwindow not in windows_ leaves id empty and rules default-constructed, and then leave is
    // skipped.
    for (const auto& [name, window] : windows_)
        if (window == sub) {
            id = name;
            rules = kinds_[name].rules;
        }
    // nullptr when the widget is not a platform::WorkingWindow; the hooks are then skipped but the
    // rules still apply.
    auto* working = dynamic_cast<platform::WorkingWindow*>(sub->widget());
    // Everything runs inside runReportingFailures, with the main widget as the parent for any
    // report.
    platform::runReportingFailures(workspace_.mainWidget(), [&] {
        if (active) {
            if (!rules.arrangeWhenBuilt)
                platform::arrangeOthers(workspace_, rules);
            for (const QString& entry : rules.activeEntries)
                workspace_.setMenuEnabled(entry, true);
            if (working)
                working->activated();
        } else {
            // Leaving mirrors entering: the window hears first, then its entries are disabled, and
            // leave runs last.
            if (working)
                working->deactivated();
            for (const QString& entry : rules.activeEntries)
                workspace_.setMenuEnabled(entry, false);
            if (!id.isEmpty())
                platform::leave(workspace_, id, rules);
        }
    });
}

void WorkingWindows::placeCentred(QMdiSubWindow& sub)
{
    if (!sub.parentWidget())
        return;
    const QSize client = sub.parentWidget()->size();
    // Centred horizontally and placed a fifth of the free height from the top, never left of or
    // above the area's origin. Example: a 1000 × 700 area and a 600 × 400 window give (200, 60).
    sub.move(std::max(0, (client.width() - sub.width()) / 2), std::max(0, (client.height() - sub.height()) / 5));
}

} // namespace app

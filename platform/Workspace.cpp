/*
 * Writes the statistics line and carries requests from one subsystem to the window that offers to
 * answer them. Each request finds the registered window through windowOffering, gets it with
 * ensureWindow (built hidden when needed) or, for the stale check, findWindow, and casts it to the
 * interface it answers. When no window offers the request or the cast fails, the request does
 * nothing and answers false.
 */
#include "platform/Workspace.h"

#include <QWidget>

namespace platform {

StatisticsTexts statisticsTexts(const budget::SearchStatistics& statistics, QChar decimalSeparator)
{
    return {
        QStringLiteral("Minimum : ") + statistics.minimum.toDisplayText(decimalSeparator),
        QStringLiteral("Maximum : ") + statistics.maximum.toDisplayText(decimalSeparator),
        QStringLiteral("Average : ") + statistics.average().toDisplayText(decimalSeparator),
        QStringLiteral("Total : ") + statistics.total.toDisplayText(decimalSeparator),
        QStringLiteral("Expense count : ") + QString::number(statistics.count),
    };
}

void Workspace::refreshSearchLists()
{
    if (auto* owner = dynamic_cast<SearchListsOwner*>(ensureWindow(windowOffering(Offer::SearchLists))))
        owner->refillLists();
}

bool Workspace::refreshSearchListsIfStale()
{
    // findWindow, not ensureWindow: no search window is built only to learn that it has nothing
    // stale.
    auto* owner = dynamic_cast<SearchListsOwner*>(findWindow(windowOffering(Offer::SearchLists)));
    return owner && owner->refreshListsIfStale();
}

bool Workspace::openResults(const budget::ExpenseQuery& query, const StatisticsWriter& statistics)
{
    auto* owner = dynamic_cast<ResultsOwner*>(ensureWindow(windowOffering(Offer::Results)));
    return owner && owner->openResults(query, statistics);
}

void Workspace::modifyExpense(const budget::FoundExpense& expense)
{
    const WindowId id = windowOffering(Offer::ExpenseEditing);
    auto* editor = dynamic_cast<ExpenseEditor*>(ensureWindow(id));
    if (!editor)
        return;
    // The expense is loaded before the window is shown, so it appears already holding it.
    editor->loadExpenseForModification(expense);
    showWindow(id);
}

void Workspace::showCalendarFor(CalendarClient& client)
{
    const WindowId id = windowOffering(Offer::Calendar);
    auto* calendar = dynamic_cast<CalendarService*>(ensureWindow(id));
    if (!calendar)
        return;
    // The pop-up is given its client before it shows, so it opens on the client's date.
    calendar->serve(client);
    showWindow(id);
}

} // namespace platform

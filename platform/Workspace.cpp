#include "platform/Workspace.h"

#include <QWidget>

namespace platform {

void Workspace::refreshSearchLists()
{
    if (auto* owner = dynamic_cast<SearchListsOwner*>(ensureWindow(WindowId::Search)))
        owner->RefreshSearchLists();
}

bool Workspace::refreshSearchListsIfStale()
{
    auto* owner = dynamic_cast<SearchListsOwner*>(findWindow(WindowId::Search));
    return owner && owner->refreshListsIfStale();
}

bool Workspace::openResults(const budget::ExpenseQuery& query, const StatisticsWriter& statistics)
{
    auto* owner = dynamic_cast<ResultsOwner*>(ensureWindow(WindowId::Results));
    return owner && owner->openResults(query, statistics);
}

void Workspace::modifyExpense(const budget::FoundExpense& expense)
{
    auto* editor = dynamic_cast<ExpenseEditor*>(ensureWindow(WindowId::ExpenseEntry));
    if (!editor)
        return;
    editor->loadExpenseForModification(expense);
    showWindow(WindowId::ExpenseEntry);
}

} // namespace platform

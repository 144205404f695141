#include "expenses/Install.h"

#include "platform/Session.h"
#include "expenses/Calendrier.h"
#include "expenses/Form2.h"
#include "platform/Services.h"

namespace expenses {

namespace {

// A command of the entry window's menu entries: it acts on the window when
// one exists and does nothing otherwise.
platform::Command onEntryWindow(void (Form2::*command)())
{
    return [command](platform::Workspace& workspace) {
        if (auto* form = qobject_cast<Form2*>(workspace.findWindow(EntryWindow)))
            (form->*command)();
    };
}

} // namespace

void install(platform::Registry& registry, platform::Session& session)
{
    // In use, the entry window closes the manual planning, the income and the results windows.
    registry.addWindow(
        EntryWindow, [&session](platform::Workspace& workspace) { return new Form2(workspace, session); },
        platform::WindowRules()
            .centred()
            .enabling({QStringLiteral("Calendrier1"), QStringLiteral("Categories"), QStringLiteral("ModePaiement"),
                       QStringLiteral("Sauvegarder")})
            .closing({QStringLiteral("ManualPlanning"), QStringLiteral("Income"), QStringLiteral("Results")})
            .offering(platform::Offer::ExpenseEditing));
    registry.addWindow(
        CalendarWindow, [](platform::Workspace& workspace) { return new Calendrier(workspace); },
        platform::WindowRules().offering(platform::Offer::Calendar));

    // The entry window takes the place of the search results. The search
    // window is hidden, unless the expenses changed since it was last active:
    // then its lists are refreshed instead.
    registry.addCommand(QStringLiteral("AfficherDep"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        if (!workspace.refreshSearchListsIfStale())
            workspace.hideWindow(QStringLiteral("Search"));
        workspace.closeWindow(QStringLiteral("Results"));
        workspace.showWindow(EntryWindow);
    });
    registry.addCommand(QStringLiteral("AjouterCategorie"), onEntryWindow(&Form2::AjouterCategorie));
    registry.addCommand(QStringLiteral("EffacerCategorie"), onEntryWindow(&Form2::EffacerCategorie));
    registry.addCommand(QStringLiteral("AjouterMode"), onEntryWindow(&Form2::AjouterMode));
    registry.addCommand(QStringLiteral("EffacerMode"), onEntryWindow(&Form2::EffacerMode));
    registry.addCommand(QStringLiteral("Sauvegarder"), onEntryWindow(&Form2::SaveExpense));
    registry.addCommand(QStringLiteral("Calendrier1"), onEntryWindow(&Form2::openCalendar));
}

} // namespace expenses

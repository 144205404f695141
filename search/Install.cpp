/*
 * Registers the search and results windows with the main window, each with a factory and its
 * rules. It also binds every menu entry name to a command. onWindow turns a member function of one
 * window into a command that runs only while that window exists. The column entries each toggle
 * one results column: through the results window when it is open, otherwise only in the session's
 * flags.
 */
#include "search/Install.h"

#include "platform/Session.h"
#include "platform/Services.h"
#include "search/Form1.h"
#include "search/Form3.h"
#include "search/SearchLogic.h"

namespace search {

namespace {

// The command looks the window up at each call, so it never holds a pointer to a window that may
// have closed.
template <typename Window>
platform::Command onWindow(const platform::WindowId& id, void (Window::*command)())
{
    return [id, command](platform::Workspace& workspace) {
        // findWindow giving nothing, or a window of another type, makes the command a no-op.
        if (auto* window = qobject_cast<Window*>(workspace.findWindow(id)))
            (window->*command)();
    };
}

} // namespace

// The factories and the column commands keep `session` by reference, so it must outlive every
// window and command registered here.
void install(platform::Registry& registry, platform::Session& session)
{
    // In use, each closes the planning and income windows; the results
    // window closes itself when left.
    const QList<platform::WindowId> planningAndIncome = {QStringLiteral("ManualPlanning"),
                                                         QStringLiteral("AutoPlanning"), QStringLiteral("Income")};
    registry.addWindow(
        SearchWindow, [&session](platform::Workspace& workspace) { return new Form1(workspace, session); },
        platform::WindowRules()
            .centred()
            .enabling({QStringLiteral("ExecuterRequete"), QStringLiteral("Modifier")})
            .closing(planningAndIncome)
            .offering(platform::Offer::SearchLists));
    // Six commands plus one entry per result column, so thirteen entries are enabled while the
    // results window is active.
    QStringList tableEntries = {QStringLiteral("ModifDep"), QStringLiteral("EffacerDep"),
                                QStringLiteral("mDescription"), QStringLiteral("Rapport1"),
                                QStringLiteral("Rapport"), QStringLiteral("Graphique")};
    for (const ResultColumn& column : resultColumns())
        tableEntries << QString::fromLatin1(column.menuEntry);
    registry.addWindow(
        ResultsWindow, [&session](platform::Workspace& workspace) { return new Form3(workspace, session); },
        platform::WindowRules()
            .enabling(tableEntries)
            .closing({QStringLiteral("Income"), QStringLiteral("ManualPlanning"), QStringLiteral("AutoPlanning")})
            .whenLeftIt(platform::WindowRules::Leaving::Closes)
            .offering(platform::Offer::Results));

    // Returns to the search from anywhere. The entry window is hidden, not closed, and the results
    // are dropped before the search window is shown.
    registry.addCommand(QStringLiteral("AfficherCon"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.hideWindow(QStringLiteral("ExpenseEntry"));
        workspace.closeWindow(ResultsWindow);
        workspace.showWindow(SearchWindow);
        // Any renaming still in progress in the search window ends when it is shown again this
        // way.
        if (auto* form = qobject_cast<Form1*>(workspace.findWindow(SearchWindow)))
            form->endRenaming();
    });
    registry.addCommand(QStringLiteral("ExecuterRequete"), onWindow(SearchWindow, &Form1::RunSearch));
    registry.addCommand(QStringLiteral("Modifier"), onWindow(SearchWindow, &Form1::startRenaming));
    registry.addCommand(QStringLiteral("Calendrier2"), onWindow(SearchWindow, &Form1::openCalendar));

    registry.addCommand(QStringLiteral("ModifDep"), onWindow(ResultsWindow, &Form3::ModifyActiveExpense));
    registry.addCommand(QStringLiteral("EffacerDep"), onWindow(ResultsWindow, &Form3::EraseActiveExpense));
    registry.addCommand(QStringLiteral("mDescription"), onWindow(ResultsWindow, &Form3::ViewDescription));
    registry.addCommand(QStringLiteral("Rapport1"), onWindow(ResultsWindow, &Form3::htmlReport));
    registry.addCommand(QStringLiteral("Rapport"), onWindow(ResultsWindow, &Form3::spreadsheetReport));
    registry.addCommand(QStringLiteral("Graphique"), onWindow(ResultsWindow, &Form3::graph));
    // The column index is captured by value, so each entry toggles its own column. Its name is the
    // same menuEntry listed in tableEntries.
    for (int column = 0; column < int(resultColumns().size()); ++column) {
        registry.addCommand(QString::fromLatin1(resultColumns()[std::size_t(column)].menuEntry),
                            [column, &session](platform::Workspace& workspace) {
                                if (auto* results = qobject_cast<Form3*>(workspace.findWindow(ResultsWindow))) {
                                    results->toggleField(column);
                                    return;
                                }
                                // Without a results window there is no grid to lay out: the flag
                                // is flipped and the options saved.
                                toggleColumn(session.columns, column);
                                workspace.saveOptions();
                            });
    }
}

} // namespace search

#include "search/Install.h"

#include "platform/Session.h"
#include "platform/Services.h"
#include "search/Form1.h"
#include "search/Form3.h"
#include "search/SearchLogic.h"

namespace search {

namespace {

using platform::WindowId;

template <typename Window>
platform::Command onWindow(WindowId id, void (Window::*command)())
{
    return [id, command](platform::Workspace& workspace) {
        if (auto* window = qobject_cast<Window*>(workspace.findWindow(id)))
            (window->*command)();
    };
}

} // namespace

void install(platform::Registry& registry, platform::Session& session)
{
    registry.addWindow(
        WindowId::Search, [&session](platform::Workspace& workspace) { return new Form1(workspace, session); },
        {QStringLiteral("ExecuterRequete"), QStringLiteral("Modifier")});
    QStringList tableEntries = {QStringLiteral("ModifDep"), QStringLiteral("EffacerDep"),
                                QStringLiteral("mDescription"), QStringLiteral("Rapport1"),
                                QStringLiteral("Rapport"), QStringLiteral("Graphique")};
    for (const ResultColumn& column : resultColumns())
        tableEntries << QString::fromLatin1(column.menuEntry);
    registry.addWindow(
        WindowId::Results, [&session](platform::Workspace& workspace) { return new Form3(workspace, session); },
        tableEntries);

    registry.addCommand(QStringLiteral("AfficherCon"), [](platform::Workspace& workspace) {
        const platform::BusyCursor busy;
        workspace.hideWindow(WindowId::ExpenseEntry);
        workspace.closeWindow(WindowId::Results);
        workspace.showWindow(WindowId::Search);
        if (auto* form = qobject_cast<Form1*>(workspace.findWindow(WindowId::Search)))
            form->endRenaming();
    });
    registry.addCommand(QStringLiteral("ExecuterRequete"), onWindow(WindowId::Search, &Form1::RunSearch));
    registry.addCommand(QStringLiteral("Modifier"), onWindow(WindowId::Search, &Form1::startRenaming));
    registry.addCommand(QStringLiteral("Calendrier2"), onWindow(WindowId::Search, &Form1::openCalendar));

    registry.addCommand(QStringLiteral("ModifDep"), onWindow(WindowId::Results, &Form3::ModifyActiveExpense));
    registry.addCommand(QStringLiteral("EffacerDep"), onWindow(WindowId::Results, &Form3::EraseActiveExpense));
    registry.addCommand(QStringLiteral("mDescription"), onWindow(WindowId::Results, &Form3::ViewDescription));
    registry.addCommand(QStringLiteral("Rapport1"), onWindow(WindowId::Results, &Form3::htmlReport));
    registry.addCommand(QStringLiteral("Rapport"), onWindow(WindowId::Results, &Form3::spreadsheetReport));
    registry.addCommand(QStringLiteral("Graphique"), onWindow(WindowId::Results, &Form3::graph));
    for (int column = 0; column < int(resultColumns().size()); ++column) {
        registry.addCommand(QString::fromLatin1(resultColumns()[std::size_t(column)].menuEntry),
                            [column, &session](platform::Workspace& workspace) {
                                if (auto* results = qobject_cast<Form3*>(workspace.findWindow(WindowId::Results))) {
                                    results->toggleField(column);
                                    return;
                                }
                                toggleColumn(session.columns, column);
                                workspace.saveOptions();
                            });
    }
}

} // namespace search

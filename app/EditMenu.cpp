#include "app/EditMenu.h"

#include "budget/UndoJournal.h"
#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/Workspace.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>

#include <chrono>

namespace app {

namespace {

// How long the status line says what an undo or redo changed.
constexpr std::chrono::milliseconds StepShownFor{5000};

// A step's name in a menu caption: an ampersand is shown, not a mnemonic.
QString caption(const QString& verb, const std::optional<budget::UndoStepInfo>& step)
{
    return step ? verb + QLatin1Char(' ') + QString(step->name).replace(QLatin1Char('&'), QLatin1String("&&")) : verb;
}

} // namespace

EditMenu::EditMenu(platform::Session& session, platform::Workspace& workspace, QAction& undo, QAction& redo,
                   QWidget* owner)
    : QObject(owner), session_(session), workspace_(workspace), undo_(undo), redo_(redo), owner_(owner)
{
    redo_.setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, [this] { refresh(); });
    refresh();
}

void EditMenu::refresh()
{
    std::optional<budget::UndoStepInfo> undoStep;
    std::optional<budget::UndoStepInfo> redoStep;
    // Reached from change notices: a budget that cannot be read offers nothing.
    platform::failureOf([&] {
        undoStep = budget::nextUndo(session_.db);
        redoStep = budget::nextRedo(session_.db);
    });
    undo_.setText(caption(QStringLiteral("Undo"), undoStep));
    redo_.setText(caption(QStringLiteral("Redo"), redoStep));
    workspace_.setMenuEnabled(undo_.objectName(), undoStep.has_value());
    workspace_.setMenuEnabled(redo_.objectName(), redoStep.has_value());
}

void EditMenu::undo() { apply(true); }

void EditMenu::redo() { apply(false); }

void EditMenu::apply(bool undoing)
{
    platform::guarded(owner_, QString(), [&] {
        const platform::BusyCursor busy;
        const QString name = undoing ? budget::undoLastStep(session_.db) : budget::redoNextStep(session_.db);
        workspace_.showStatusLine((undoing ? QStringLiteral("Undone: ") : QStringLiteral("Redone: ")) + name);
        // The line says what changed for a while, then the totals come back.
        QTimer::singleShot(StepShownFor, owner_, [this] { workspace_.refreshStatusTotals(); });
    });
    refresh();
}

} // namespace app

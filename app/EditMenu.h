#pragma once

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace platform {
class Workspace;
struct Session;
} // namespace platform

namespace app {

// The Edit menu's undo and redo of the open budget's commands: their
// captions name the step each would apply ("Undo erase of 3 expenses"),
// and follow every committed change of the budget.
class EditMenu : public QObject {
public:
    EditMenu(platform::Session& session, platform::Workspace& workspace, QAction& undo, QAction& redo,
             QWidget* owner);

    // Reads the journal again: captions and enabled state.
    void refresh();
    void undo();
    void redo();

private:
    void apply(bool undoing);

    platform::Session& session_;
    platform::Workspace& workspace_;
    QAction& undo_;
    QAction& redo_;
    QWidget* owner_;
};

} // namespace app

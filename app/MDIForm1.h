#pragma once

#include "app/HelpBrowser.h"
#include "app/WindowPlacement.h"
#include "platform/Registry.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QMdiArea;

namespace platform {
struct Session;
}

namespace transfers {
class BackupKeeper;
class BudgetWatch;
}

namespace app {

class MainToolbar;
class EditMenu;
class StatusStrips;
class WorkingWindows;

// The main window: a frame of menus, toolbar and status strips around the
// working windows. The subsystems plug their windows and commands in through
// platform::Registry; the main window alone creates, shows, hides and closes
// the windows, and runs the file and help commands itself.
class MDIForm1 : public QMainWindow, public platform::Workspace, public platform::Registry {
    Q_OBJECT
public:
    // `session` is what the windows share; it outlives the main window.
    explicit MDIForm1(platform::Session& session, QWidget* parent = nullptr);
    ~MDIForm1() override;

    platform::Session& session() { return session_; }
    // Shows `text` in a message once the window is on screen.
    void tellOnceShown(const QString& text);

    // platform::Workspace
    QWidget* findWindow(platform::WindowId id) const override;
    void showWindow(platform::WindowId id) override;
    void hideWindow(platform::WindowId id) override;
    void closeWindow(platform::WindowId id) override;
    QWidget* ensureWindow(platform::WindowId id) override;
    platform::WindowId windowOffering(platform::Offer offer) const override;
    // An entry without a command stays disabled whatever is asked.
    void setMenuEnabled(const QString& objectName, bool enabled) override;
    void setMenuVisible(const QString& objectName, bool visible) override;
    void popUpMenu(const QString& objectName, QPoint globalPosition) override;
    // The status line of yearly and monthly totals; hides the search statistics.
    void refreshStatusTotals() override;
    void showStatusLine(const QString& text) override;
    void showStatistics(const platform::StatisticsTexts& texts) override;
    void clearToolbarHighlight() override;
    // Writes the options file; a failure is told to the user.
    void saveOptions() override;
    QWidget* mainWidget() override { return this; }

    // platform::Registry
    void addWindow(const platform::WindowId& id, platform::WindowFactory factory,
                   const platform::WindowRules& rules = {}) override;
    // The windows that a registered window's rules name but that no
    // subsystem registered (none when the subsystems agree on their names).
    QStringList unknownWindowNames() const;
    void addCommand(const QString& entry, platform::Command command) override;

    // File commands.
    void NouvelleBase();
    void OuvrirBase();
    // Opens a budget as the open command does once a file is chosen.
    bool openBudgetFile(const QString& path);
    // Opens the last budget at start-up; a failure is silent.
    bool openBudgetAtStartUp(const QString& path);
    void Quitter();

    // Help commands.
    void showHelpSummary();
    void showWizard();
    void Propos();
    void visit();

    // Stores the placement, compacts the budget, closes help and ends the
    // program. Runs once.
    void exitSequence();
    // What ends the program (QCoreApplication::quit unless replaced).
    void setQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }

    QAction* menuItem(const QString& objectName) const { return items_.value(objectName); }
    QMdiArea* mdiArea() const { return mdiArea_; }
    MainToolbar& toolbar() const { return *toolbar_; }
    HelpBrowser& helpBrowser() { return help_; }
    // True while the open budget's check runs, or waits to run, behind the window.
    bool isCheckingBudget() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // Runs the command of a menu entry (a menu choice or a toolbar button).
    void runEntry(const QString& entry);
    void applyEnabled(const QString& objectName);

    // The import entry and toolbar buttons 2 to 6 and 8, offered once a budget is open.
    void showOpenBudgetTools();
    // What every successful create or open does; returns the reason when
    // the options file could not be written, else the empty text.
    QString budgetBecameCurrent(const QList<platform::WindowId>& windowsToClose);
    void offerBudgetCommands();
    void reportOptionsProblem(const QString& problem);
    void syncFieldChecks();
    // The integrity check and the notices of the open budget; made on first use.
    transfers::BudgetWatch& budgetWatch();
    // The frame the window manager put around the window (none before it is shown).
    QMargins frameMargins() const;

    platform::Session& session_;
    HelpBrowser help_;
    MainToolbar* toolbar_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    std::unique_ptr<StatusStrips> status_;
    std::unique_ptr<WorkingWindows> windows_;
    transfers::BudgetWatch* watch_ = nullptr; // a child of this window
    EditMenu* edit_ = nullptr;                // a child of this window
    transfers::BackupKeeper* backups_ = nullptr; // a child of this window

    QHash<QString, QAction*> items_;
    // What the program asks of each entry; an entry is enabled when asked and
    // it has a command (menus and separators need none).
    QHash<QString, bool> wantedEnabled_;
    std::map<QString, platform::Command> commands_;

    std::optional<Placement> placementAtOpening_;
    QRect outerAtOpening_;

    std::function<void()> quit_;
    bool exited_ = false;
};

} // namespace app

#pragma once

#include "app/HelpBrowser.h"
#include "app/ToolbarGeometry.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <initializer_list>
#include <map>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace expenses {
class Form2;
}

namespace app {

// The main window: menus, toolbar, status strips and the working windows
// inside it. It alone creates, shows, hides and closes those windows.
class MDIForm1 : public QMainWindow, public platform::Workspace {
    Q_OBJECT
public:
    // Builds a working window for the workspace; it is placed in a
    // sub-window of the main window.
    using WindowFactory = std::function<QWidget*(platform::Workspace&)>;

    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    // platform::Workspace
    QWidget* findWindow(platform::WindowId id) const override;
    void showWindow(platform::WindowId id) override;
    void hideWindow(platform::WindowId id) override;
    void closeWindow(platform::WindowId id) override;
    void setMenuEnabled(const QString& objectName, bool enabled) override;
    void setMenuVisible(const QString& objectName, bool visible) override;
    void refreshStatusTotals() override { RefreshStatusTotals(); }
    void showStatusLine(const QString& text) override;
    void refreshSearchLists() override;
    void discardFollowUp() override;
    void clearToolbarHighlight() override { ClearToolbarHighlight(); }
    // Writes the options file; a failure is told to the user.
    void saveOptions() override;
    QWidget* mainWidget() override { return this; }

    // How a working window is built; windows without a factory are not
    // shown. The expense entry window and the calendar have one from the start.
    void setWindowFactory(platform::WindowId id, WindowFactory factory);

    // File commands.
    void NouvelleBase();
    void OuvrirBase();
    // Opens a budget as the open command does once a file is chosen.
    bool openBudgetFile(const QString& path);
    // Opens the last budget at start-up; a failure is silent.
    bool openBudgetAtStartUp(const QString& path);
    void Quitter();

    // Expense commands.
    void AfficherDep();

    // Help commands.
    void showHelpSummary();
    void showWizard();
    void Propos();
    void visit();

    // The status line of yearly and monthly totals; hides the search statistics.
    void RefreshStatusTotals();

    // Toolbar mouse handling, by button index.
    void MoveMouse(int index);
    void ButtonDown(int index);
    void ButtonUp(int index);
    void ClearToolbarHighlight();
    int highlightedButton() const { return highlightedButton_; }
    const ToolbarGeometry& toolbarGeometry() const { return toolbar_; }

    // Stores the placement, compacts the budget, closes help and ends the
    // program. Runs once.
    void exitSequence();
    // What ends the program (QCoreApplication::quit unless replaced).
    void setQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }

    QAction* menuItem(const QString& objectName) const { return items_.value(objectName); }
    QMdiArea* mdiArea() const { return mdiArea_; }
    HelpBrowser& helpBrowser() { return help_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusStrips();
    QMenu* addMenu(QMenu* parent, const char* name, const QString& caption);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> handler);
    void addSeparator(QMenu* menu, const char* name);

    void applyToolbarGeometry(int index);
    void setToolbarBorder(int index, bool shown);
    void runToolbarCommand(int index);

    // The import entry and toolbar buttons 2 to 6 and 8, offered once a budget is open.
    void showOpenBudgetTools();
    // What every successful create or open does; returns the reason when
    // the options file could not be written, else the empty text.
    QString budgetBecameCurrent(std::initializer_list<platform::WindowId> windowsToClose);
    void offerBudgetCommands();
    void reportOptionsProblem(const QString& problem);
    void syncFieldChecks();

    // Commands whose windows or actions belong to features not present yet.
    void pendingCommand(const QString& menuName);
    expenses::Form2* form2() const;

    // Shows (building it when needed) a working window; a window that
    // fails to build is reported unless `silent`. False when none is shown.
    bool openWindow(platform::WindowId id, bool silent);
    // Runs a command from a menu or the toolbar: a failure that the command
    // leaves unhandled is shown rather than ending the program.
    void runCommand(const std::function<void()>& command);
    void onSubWindowActivated(QMdiSubWindow* window);
    void activateLatestVisibleExcept(QMdiSubWindow* leaving);
    QMdiSubWindow* subWindow(platform::WindowId id) const;

    HelpBrowser help_;
    QMdiArea* mdiArea_ = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* ImgBackground = nullptr;
    std::array<QFrame*, ToolbarGeometry::ButtonCount> CoolBar{};
    std::array<QLabel*, ToolbarGeometry::ButtonCount> CoolBarImageColor{};
    QFrame* Status1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Status2 = nullptr;

    QHash<QString, QAction*> items_;
    ToolbarGeometry toolbar_;
    int highlightedButton_ = -1;

    std::map<platform::WindowId, WindowFactory> factories_;
    std::map<platform::WindowId, QPointer<QMdiSubWindow>> windows_;
    QPointer<QMdiSubWindow> activeWindow_;

    std::function<void()> quit_;
    bool exited_ = false;
};

} // namespace app

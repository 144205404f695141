/*
 * Runs the main window: it lays out the toolbar, the MDI area of working windows and two status
 * strips, builds the menus from the entry table and maps entry names to commands. It also carries
 * the open budget's life: creating, opening, opening at start-up, backups, background checking,
 * and the exit sequence that compacts and closes the budget. Menu entries and toolbar buttons both
 * end in runEntry, which looks the command up by object name. An entry is enabled only when it is
 * wanted and, if it is a plain command, when a command is registered for it. Interactive opening
 * goes through openBudgetSession and then budgetBecameCurrent.
 */
#include "app/MDIForm1.h"

#include "app/Artwork.h"
#include "app/BudgetCommands.h"
#include "app/EditMenu.h"
#include "app/MainMenus.h"
#include "app/MainToolbar.h"
#include "app/Options.h"
#include "app/StatusStrips.h"
#include "app/Subsystems.h"
#include "app/WindowPlacement.h"
#include "app/WorkingWindows.h"
#include "app/frmAbout.h"
#include "app/frmWizard.h"
#include "budget/BudgetFile.h"
#include "budget/Compaction.h"
#include "budget/BudgetLock.h"
#include "budget/Dates.h"
#include "platform/Session.h"
#include "budget/Totals.h"
#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"
#include "transfers/BackupKeeper.h"
#include "transfers/BudgetWatch.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace app {

using platform::WindowId;

namespace {

const QString InformationTitle = QStringLiteral("Information");
const QUrl WebSite(QStringLiteral("https://budgora.example.org/"));

// The field flags and the menu entries that show them.
const std::array<std::pair<const char*, bool platform::ColumnFlags::*>, 7> FieldEntries = {{
    {"Categorie", &platform::ColumnFlags::showCategory},
    {"DateAchat", &platform::ColumnFlags::showDate},
    {"Montant", &platform::ColumnFlags::showAmount},
    {"ModeDePaiement", &platform::ColumnFlags::showMode},
    {"Description", &platform::ColumnFlags::showDescription},
    {"Commerce", &platform::ColumnFlags::showStore},
    {"Ville", &platform::ColumnFlags::showCity},
}};

// Settings shared by the create and open dialogs: the budget filter, the application directory as
// the starting place, and the suffix added to a name typed without one.
platform::FileDialogRequest budgetFileDialog(const QString& title)
{
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("Budgora (*.bgd)");
    request.directory = platform::applicationDirectory();
    request.defaultSuffix = QStringLiteral("bgd");
    return request;
}

} // namespace

MDIForm1::MDIForm1(platform::Session& session, QWidget* parent)
    : QMainWindow(parent), session_(session), help_(this), quit_([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Budgora"));
    setWindowIcon(programIcon());
    setMouseTracking(true);

    // Help is shown by this window's own viewer.
    platform::install(static_cast<platform::HelpViewer*>(&help_));

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new MainToolbar(central);
    // The toolbar reports only a button index; toolbarButtons() names the menu command it runs, so
    // a button runs the same command as its entry.
    connect(toolbar_, &MainToolbar::buttonReleased, this,
            [this](int index) { runEntry(QString::fromLatin1(toolbarButtons().at(index).command)); });
    column->addWidget(toolbar_);

    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(QBrush(QColor(128, 128, 128)));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Only the results window is maximised; a window that takes its place
    // keeps its own frame and size.
    mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    mdiArea_->viewport()->setMouseTracking(true);
    // Mouse moves over the empty area reach eventFilter, which clears the toolbar's hover
    // highlight; mouse tracking makes them arrive with no button pressed.
    mdiArea_->viewport()->installEventFilter(this);
    // WorkingWindows is built after the area it manages, and the destructor resets it first.
    windows_ = std::make_unique<WorkingWindows>(*mdiArea_, *this);
    column->addWidget(mdiArea_, 1);

    status_ = std::make_unique<StatusStrips>(central);
    // Status2 goes above Status1.
    column->addWidget(status_->Status2);
    column->addWidget(status_->Status1);
    setCentralWidget(central);
    // The totals follow every committed change of the expenses or income.
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, [this](budget::Changes changes) {
        // Only changes to expenses, income or the whole budget move the totals; other notices
        // leave the status line alone.
        if (changes & (budget::Change::Expenses | budget::Change::Income | budget::Change::WholeBudget))
            refreshStatusTotals();
    });

    buildMenus();
    backups_ = new transfers::BackupKeeper(*this, session_, this);
    backups_->install(*this);
    // The keeper's health warnings go to the status strips.
    connect(backups_, &transfers::BackupKeeper::healthChanged, this,
            [this](const QString& warning) { status_->showBackupHealth(warning); });

    // The stored placement is the outer bounds, frame included. Before the
    // window manager has framed the window its frame is unknown: the margins
    // it had when the placement was stored stand in for it.
    const StoredPlacement stored = readPlacement();
    placementAtOpening_ = stored.placement;
    // The primary screen's available area comes first in the list, the other screens after it, for
    // openingBounds.
    QList<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    outerAtOpening_ = openingBounds(stored.placement, screens);
    // create() makes the native window so that frameMargins can be read. Until the window manager
    // has framed the window those margins are null, and the margins stored with the placement are
    // used instead.
    create();
    const QMargins frame = frameMargins();
    setGeometry(innerBounds(outerAtOpening_, frame.isNull() ? stored.frame : frame));
}

QMargins MDIForm1::frameMargins() const
{
    // The framed rectangle minus the inner one on each side; an unframed window gives equal
    // rectangles and therefore null margins.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

MDIForm1::~MDIForm1()
{
    windows_.reset(); // stops following activation before the windows go
    // The viewer is uninstalled only while it is still this window's, so a viewer installed later
    // stays in place.
    if (&platform::help() == &help_)
        platform::install(static_cast<platform::HelpViewer*>(nullptr));
}

// ---------------------------------------------------------------- menus and commands

void MDIForm1::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    // items_ maps each entry's object name to its QAction; wantedEnabled_ keeps the table's wish
    // apart from whether a command exists yet.
    items_ = app::buildMenus(*menuBar(), mainMenuEntries());
    for (const MenuEntry& entry : mainMenuEntries()) {
        const QString name = QString::fromLatin1(entry.objectName);
        wantedEnabled_.insert(name, entry.enabled);
        // Only command and check entries connect to runEntry; submenus and separators trigger
        // nothing.
        if (entry.kind == EntryKind::Command || entry.kind == EntryKind::Check) {
            connect(items_.value(name), &QAction::triggered, this, [this, name] { runEntry(name); });
            applyEnabled(name);
        }
    }

    // own() registers a member function as an entry's command and ignores the workspace argument.
    const auto own = [this](const char* entry, void (MDIForm1::*command)()) {
        addCommand(QString::fromLatin1(entry), [this, command](platform::Workspace&) { (this->*command)(); });
    };
    own("NouvelleBase", &MDIForm1::NouvelleBase);
    own("OuvrirBase", &MDIForm1::OuvrirBase);
    own("Quitter", &MDIForm1::Quitter);
    own("Auteur", &MDIForm1::showHelpSummary);
    own("Wizard", &MDIForm1::showWizard);
    own("Propos", &MDIForm1::Propos);
    own("visit", &MDIForm1::visit);

    // EditMenu keeps the undo and redo captions and enabled state; their commands are added after
    // it, since they call into it.
    edit_ = new EditMenu(session_, *this, *menuItem(QStringLiteral("Annuler")), *menuItem(QStringLiteral("Refaire")),
                         this);
    addCommand(QStringLiteral("Annuler"), [this](platform::Workspace&) { edit_->undo(); });
    addCommand(QStringLiteral("Refaire"), [this](platform::Workspace&) { edit_->redo(); });
}

void MDIForm1::addCommand(const QString& entry, platform::Command command)
{
    // A later addCommand under the same name replaces the earlier command; enabling is applied
    // again because the entry now has a command.
    commands_[entry] = std::move(command);
    applyEnabled(entry);
}

void MDIForm1::addWindow(const WindowId& id, platform::WindowFactory factory, const platform::WindowRules& rules)
{
    windows_->setFactory(id, std::move(factory), rules);
}

QStringList MDIForm1::unknownWindowNames() const { return windows_->unknownNames(); }

void MDIForm1::runEntry(const QString& entry)
{
    const auto found = commands_.find(entry);
    if (found != commands_.end()) {
        // A copy, because running the command may call addCommand and destroy the entry in
        // commands_ that holds the function being run.
        const platform::Command command = found->second; // the command may replace itself
        platform::runReportingFailures(this, [&] { command(*this); });
    }
    // A check mark shows the flag its entry stands for, whatever the click did.
    if (QAction* item = menuItem(entry); item && item->isCheckable())
        syncFieldChecks();
}

void MDIForm1::applyEnabled(const QString& objectName)
{
    QAction* item = menuItem(objectName);
    if (!item)
        return;
    // Submenus and separators are enabled by the wish alone. A command entry also needs a
    // registered command, so an entry no subsystem supplied stays disabled. A name with no stored
    // wish reads as false.
    const bool needsCommand = !item->menu() && !item->isSeparator();
    item->setEnabled(wantedEnabled_.value(objectName) && (!needsCommand || commands_.contains(objectName)));
}

void MDIForm1::setMenuEnabled(const QString& objectName, bool enabled)
{
    // Names without a menu item are ignored, and no wish is stored for them.
    if (!menuItem(objectName))
        return;
    wantedEnabled_.insert(objectName, enabled);
    applyEnabled(objectName);
}

void MDIForm1::setMenuVisible(const QString& objectName, bool visible)
{
    if (QAction* item = menuItem(objectName))
        item->setVisible(visible);
}

void MDIForm1::popUpMenu(const QString& objectName, QPoint globalPosition)
{
    if (QAction* item = menuItem(objectName); item && item->menu())
        item->menu()->popup(globalPosition);
}

void MDIForm1::syncFieldChecks()
{
    // Each field entry's check mark follows the session's column flag, reached through its member
    // pointer.
    for (const auto& [name, flag] : FieldEntries)
        if (QAction* entry = menuItem(QString::fromLatin1(name)))
            entry->setChecked(session_.columns.*flag);
}

// ---------------------------------------------------------------- toolbar and status line

void MDIForm1::clearToolbarHighlight() { toolbar_->ClearToolbarHighlight(); }

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the base filter after clearing, so no mouse move is swallowed.
    if (event->type() == QEvent::MouseMove)
        toolbar_->ClearToolbarHighlight();
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::refreshStatusTotals()
{
    const QDate today = platform::today();
    // Called from every window's activation and deactivation and from the
    // budget's change notices: a budget whose sums cannot be read (damaged,
    // or too slow to answer) shows the reason in place of figures rather
    // than throwing out of an event handler or a notice.
    QString text;
    // failureOf gives the failure's text when the computation throws, otherwise nothing; that text
    // then takes the place of the figures.
    const std::optional<QString> failure = platform::failureOf([&] {
        text = statusLineText(budget::computeStatusTotals(session_.db, today), today, session_.decimalSeparator);
    });
    status_->showTotals(failure.value_or(text));
}

void MDIForm1::showStatusLine(const QString& text) { status_->showLine(text); }

void MDIForm1::showStatistics(const platform::StatisticsTexts& texts) { status_->showStatistics(texts); }

// ---------------------------------------------------------------- budgets

void MDIForm1::showOpenBudgetTools()
{
    // Export and bank import become available, and every toolbar button that was not offered at
    // start is offered.
    setMenuEnabled(QStringLiteral("Exporter"), true);
    setMenuEnabled(QStringLiteral("ImportBank"), true);
    for (int index = 0; index < ToolbarGeometry::AllButtons; ++index)
        if (!toolbarButtons().at(index).offeredAtStart)
            toolbar_->offerButton(index, true);
    syncFieldChecks();
}

bool MDIForm1::isCheckingBudget() const { return watch_ && watch_->isChecking(); }

transfers::BudgetWatch& MDIForm1::budgetWatch()
{
    // Built on first use; its two connections are made once, together with it.
    if (!watch_) {
        watch_ = new transfers::BudgetWatch(*this, session_);
        // A budget checked behind the window becomes the last budget once sound.
        connect(watch_, &transfers::BudgetWatch::budgetVerified, this, &MDIForm1::saveOptions);
        // Its daily backup waits for the check too.
        connect(watch_, &transfers::BudgetWatch::budgetVerified, backups_, &transfers::BackupKeeper::budgetOpened);
    }
    return *watch_;
}

QString MDIForm1::budgetBecameCurrent(const QList<WindowId>& windowsToClose)
{
    // The watch and backups learn of the new budget first, then the options are saved, then the
    // title, undo captions and windows follow. A failed save does not undo the opening: its text
    // is returned for reportOptionsProblem.
    budgetWatch().budgetOpened();
    backups_->budgetOpened();
    showOpenBudgetTools();

    QString problem;
    try {
        SaveOptions(session_);
    } catch (const OptionsError& error) {
        problem = error.description();
    }
    setWindowTitle(QStringLiteral("Budgora [ ") + session_.budgetPath + QStringLiteral(" ]"));
    edit_->refresh();
    // The windows the caller lists are closed before the budget's own window is shown.
    for (const WindowId& id : windowsToClose)
        closeWindow(id);
    showWindow(budgetWindows().shown);
    return problem;
}

void MDIForm1::offerBudgetCommands()
{
    // Planning and backup entries are enabled; the expense, consultation and follow-up menus are
    // made visible.
    for (const char* name : {"Planif", "AutoPlanif", "Securite", "BackUpNow", "Backups"})
        setMenuEnabled(QString::fromLatin1(name), true);
    for (const char* name : {"depense", "consultation", "Suivre"})
        setMenuVisible(QString::fromLatin1(name), true);
}

void MDIForm1::saveOptions()
{
    try {
        SaveOptions(session_);
    } catch (const OptionsError& error) {
        platform::dialogs().information(this, InformationTitle, error.description());
    }
}

void MDIForm1::reportOptionsProblem(const QString& problem)
{
    if (problem.isEmpty())
        return;
    platform::dialogs().information(
        this, InformationTitle,
        QStringLiteral("The budget is open, but the options file could not be saved, so this budget will not be "
                       "opened again at the next start.\n\n") +
            problem);
}

void MDIForm1::NouvelleBase()
{
    const QString path =
        platform::dialogs().saveFile(this, budgetFileDialog(QStringLiteral("Create a new database : give a new name.")));
    if (path.isEmpty())
        return;
    // Backups are told the current budget is being left before anything replaces it.
    backups_->leavingBudget();
    // An optional, so the busy cursor can be dropped before any dialog appears.
    std::optional<platform::BusyCursor> busy(std::in_place);
    try {
        createBudgetSession(session_, path);
    } catch (const std::exception& error) {
        busy.reset();
        platform::dialogs().information(this, InformationTitle, QString::fromStdString(error.what()));
        return;
    }
    // Creation closes its own list of windows; the wizard runs with the normal cursor, and the
    // budget commands are offered only after it closes.
    const QString problem = budgetBecameCurrent(budgetWindows().closedWhenCreated);
    busy.reset();
    frmWizard wizard(this, this);
    platform::dialogs().runModal(wizard);
    offerBudgetCommands();
    reportOptionsProblem(problem);
    // A sample picked in the wizard is opened instead of the new, empty budget.
    if (!wizard.chosenSample().isEmpty())
        openBudgetFile(wizard.chosenSample());
}

void MDIForm1::OuvrirBase()
{
    const QString path = platform::dialogs().openFile(this, budgetFileDialog(QStringLiteral("Open an existing database")));
    if (!path.isEmpty())
        openBudgetFile(path);
}

bool MDIForm1::openBudgetFile(const QString& path)
{
    backups_->leavingBudget();
    std::optional<platform::BusyCursor> busy(std::in_place);
    QString notice;
    try {
        // openBudgetSession changes the session only when it succeeds, so each catch below just
        // explains, with the normal cursor back, and returns false.
        notice = openBudgetSession(session_, path);
    } catch (const budget::BudgetInUse& inUse) {
        busy.reset();
        platform::dialogs().information(this, InformationTitle, inUse.description());
        return false;
    } catch (const budget::OpenHeldBack& heldBack) {
        // Nothing against the budget itself: its reason alone.
        busy.reset();
        platform::dialogs().information(this, InformationTitle, heldBack.description());
        return false;
    } catch (const budget::OpenRefusal& refusal) {
        // A refusal whose reason the person can act on: said on a second line.
        busy.reset();
        // NotABudgetMessage comes first, the refusal's own reason on the next line.
        platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                    InformationTitle,
                                    QString::fromLatin1(budget::NotABudgetMessage) + QLatin1Char('\n') +
                                        refusal.description());
        return false;
    } catch (const std::exception&) {
        busy.reset();
        platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                    InformationTitle, QString::fromLatin1(budget::NotABudgetMessage));
        return false;
    }
    if (!notice.isEmpty())
        budgetWatch().tell(notice);
    const QString problem = budgetBecameCurrent(budgetWindows().closedWhenOpened);
    offerBudgetCommands();
    busy.reset();
    reportOptionsProblem(problem);
    return true;
}

void MDIForm1::tellOnceShown(const QString& text) { budgetWatch().tell(text); }

// The start-up form of opening shows no dialog: a budget in use is told later through the watch,
// and any other failure just returns false. It neither saves the options nor closes windows, and
// it opens the budget's window through windows_->open with the start-up flag set.
bool MDIForm1::openBudgetAtStartUp(const QString& path)
{
    QString notice;
    try {
        notice = openBudgetSession(session_, path);
    } catch (const budget::BudgetInUse& inUse) {
        budgetWatch().tell(inUse.description()); // once the window is up
        return false;
    } catch (const std::exception&) {
        return false;
    }
    if (!notice.isEmpty())
        budgetWatch().tell(notice);
    budgetWatch().budgetOpened();
    backups_->budgetOpened();
    showOpenBudgetTools();
    windows_->open(budgetWindows().shown, true);
    setWindowTitle(QStringLiteral("Budgora [ ") + session_.budgetPath + QStringLiteral(" ]"));
    offerBudgetCommands();
    return true;
}

// ---------------------------------------------------------------- help and exit

void MDIForm1::showHelpSummary() { platform::help().showTopic(HelpSummaryTopic); }

void MDIForm1::showWizard()
{
    std::optional<platform::BusyCursor> busy(std::in_place);
    frmWizard wizard(this, this);
    busy.reset(); // the normal cursor is back as the wizard comes up
    platform::dialogs().runModal(wizard);
    if (!wizard.chosenSample().isEmpty())
        openBudgetFile(wizard.chosenSample());
}

void MDIForm1::Propos()
{
    frmAbout about(this, this);
    platform::dialogs().runModal(about);
}

void MDIForm1::visit() { platform::shell().open(WebSite); }

void MDIForm1::Quitter() { exitSequence(); }

void MDIForm1::closeEvent(QCloseEvent* event)
{
    exitSequence();
    event->accept();
}

// closeEvent and Quitter both lead here; exited_ lets the sequence run only once.
void MDIForm1::exitSequence()
{
    if (exited_)
        return;
    exited_ = true;
    // The placement is not stored from a minimised window, so the stored one stays as it was.
    if (!isMinimized())
        storePlacement(placementToStore(frameGeometry(), outerAtOpening_, placementAtOpening_), frameMargins());
    {
        platform::BusyCursor busy;
        // Backups are left and the watch stopped before compaction; the closing state is read
        // while the connection is still open.
        backups_->leavingBudget(true);
        if (watch_)
            watch_->stop(); // the check reads the file that compaction replaces
        // A budget found damaged is never compacted (CompactBudget leaves
        // it) nor remembered as verified: its next opening checks it in full.
        const ClosingBudget closing = closingBudget(session_);
        // A failed compaction is swallowed; the connection is closed and the verified record
        // written in either case.
        try {
            budget::CompactBudget(session_.db, session_.budgetPath,
                                  QDir(platform::applicationDirectory()).filePath(QStringLiteral("n_budget.mbd")),
                                  &session_.lock);
        } catch (const std::exception&) {
            // The budget file stays as it was.
        }
        session_.db.close();
        // After close, since rememberVerified may write into the file's own record.
        rememberVerified(closing);
    }
    platform::help().close();
    // quit_ is set in the constructor to quit the application; when it is empty, nothing more is
    // called.
    if (quit_)
        quit_();
}

// ---------------------------------------------------------------- working windows

QWidget* MDIForm1::findWindow(WindowId id) const { return windows_->find(id); }
// These forward to WorkingWindows; showWindow opens with the start-up flag false, unlike
// openBudgetAtStartUp.
void MDIForm1::showWindow(WindowId id) { windows_->open(id, false); }
void MDIForm1::hideWindow(WindowId id) { windows_->hide(id); }
void MDIForm1::closeWindow(WindowId id) { windows_->close(id); }
QWidget* MDIForm1::ensureWindow(WindowId id) { return windows_->build(id); }
WindowId MDIForm1::windowOffering(platform::Offer offer) const { return windows_->offering(offer); }

} // namespace app

#include "app/MDIForm1.h"

#include "app/Artwork.h"
#include "app/BudgetCommands.h"
#include "app/Options.h"
#include "app/WindowPlacement.h"
#include "app/frmAbout.h"
#include "app/frmWizard.h"
#include "budget/BudgetFile.h"
#include "budget/Dates.h"
#include "budget/Session.h"
#include "budget/Totals.h"
#include "expenses/Calendrier.h"
#include "expenses/Form2.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace app {

using platform::WindowId;

namespace {

const char* const ToolbarIndexProperty = "toolbarIndex";

const QString InformationTitle = QStringLiteral("Information");
const QUrl WebSite(QStringLiteral("https://budgora.example.org/"));

const std::array<QString, ToolbarGeometry::ButtonCount> Tooltips = {
    QStringLiteral("Create a new database"),        QStringLiteral("Open an existing database"),
    QStringLiteral("Expenses data entry module"),   QStringLiteral("Expenses search module"),
    QStringLiteral("Manual monthly-planning"),      QStringLiteral("Automatic monthly-planning"),
    QStringLiteral("Monthly cumulative follow-up"), QStringLiteral("Help summary"),
    QStringLiteral("Income data entry module"),
};

// The field flags and the menu entries that show them.
const std::array<std::pair<const char*, bool budget::ColumnFlags::*>, 7> FieldEntries = {{
    {"Categorie", &budget::ColumnFlags::showCategory},
    {"DateAchat", &budget::ColumnFlags::showDate},
    {"Montant", &budget::ColumnFlags::showAmount},
    {"ModeDePaiement", &budget::ColumnFlags::showMode},
    {"Description", &budget::ColumnFlags::showDescription},
    {"Commerce", &budget::ColumnFlags::showStore},
    {"Ville", &budget::ColumnFlags::showCity},
}};

platform::FileDialogRequest budgetFileDialog(const QString& title)
{
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("Budgora (*.bgd)");
    request.directory = platform::applicationDirectory();
    request.defaultSuffix = QStringLiteral("bgd");
    return request;
}

QFont statusFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

QLabel* boxedLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setFont(statusFont());
    return label;
}

} // namespace

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent), help_(this), quit_([] { QCoreApplication::quit(); })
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

    buildToolbar();
    column->addWidget(Picture1);

    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(QBrush(QColor(128, 128, 128)));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->viewport()->setMouseTracking(true);
    mdiArea_->viewport()->installEventFilter(this);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MDIForm1::onSubWindowActivated);
    column->addWidget(mdiArea_, 1);

    buildStatusStrips();
    column->addWidget(Status2);
    column->addWidget(Status1);
    setCentralWidget(central);

    buildMenus();

    setWindowFactory(WindowId::ExpenseEntry,
                     [](platform::Workspace& workspace) { return new expenses::Form2(workspace); });
    setWindowFactory(WindowId::Calendar,
                     [](platform::Workspace& workspace) { return new expenses::Calendrier(workspace); });

    // The stored placement is the outer bounds, frame included.
    const QRect bounds = boundsOf(readPlacement());
    create();
    const QSize frame = frameGeometry().size() - geometry().size();
    move(bounds.topLeft());
    resize(bounds.size() - frame);
}

MDIForm1::~MDIForm1()
{
    disconnect(mdiArea_, nullptr, this, nullptr);
    for (const auto& entry : windows_)
        if (entry.second)
            disconnect(entry.second.data(), nullptr, this, nullptr);
    if (&platform::help() == &help_)
        platform::install(static_cast<platform::HelpViewer*>(nullptr));
}

// ---------------------------------------------------------------- menus

QMenu* MDIForm1::addMenu(QMenu* parent, const char* name, const QString& caption)
{
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    items_.insert(QString::fromLatin1(name), menu->menuAction());
    return menu;
}

QAction* MDIForm1::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                           std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { runCommand(handler); });
    items_.insert(QString::fromLatin1(name), action);
    return action;
}

void MDIForm1::addSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    items_.insert(QString::fromLatin1(name), separator);
}

void MDIForm1::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    const auto pending = [this](const char* name) { return [this, name] { pendingCommand(QString::fromLatin1(name)); }; };
    const auto form2Command = [this](void (expenses::Form2::*command)()) {
        return [this, command] {
            if (expenses::Form2* form = form2())
                (form->*command)();
        };
    };

    QMenu* Fichiers = addMenu(nullptr, "Fichiers", QStringLiteral("&File"));
    addItem(Fichiers, "NouvelleBase", QStringLiteral("Create a new database"), QKeySequence(QStringLiteral("Ctrl+N")),
            [this] { NouvelleBase(); });
    addItem(Fichiers, "OuvrirBase", QStringLiteral("Open an existing database"),
            QKeySequence(QStringLiteral("Ctrl+O")), [this] { OuvrirBase(); });
    addSeparator(Fichiers, "Ligne4");
    addItem(Fichiers, "Exporter", QStringLiteral("Update (import expenses)"), {}, pending("Exporter"))
        ->setEnabled(false);
    addItem(Fichiers, "Securite", QStringLiteral("Create a security copy of your database"), {}, pending("Securite"))
        ->setEnabled(false);
    addSeparator(Fichiers, "Ligne1");
    addItem(Fichiers, "Quitter", QStringLiteral("Quit the program"), QKeySequence(QStringLiteral("Ctrl+Q")),
            [this] { Quitter(); });

    QMenu* depense = addMenu(nullptr, "depense", QStringLiteral("&Expenses"));
    depense->menuAction()->setVisible(false);
    addItem(depense, "AfficherDep", QStringLiteral("Expenses data entry module"),
            QKeySequence(QStringLiteral("Ctrl+D")), [this] { AfficherDep(); });
    addSeparator(depense, "Ligne3");
    QMenu* Categories = addMenu(depense, "Categories", QStringLiteral("Category"));
    Categories->menuAction()->setEnabled(false);
    addItem(Categories, "AjouterCategorie", QStringLiteral("Add a category"), {},
            form2Command(&expenses::Form2::AjouterCategorie));
    addItem(Categories, "EffacerCategorie", QStringLiteral("Erase the active category"), {},
            form2Command(&expenses::Form2::EffacerCategorie));
    QMenu* ModePaiement = addMenu(depense, "ModePaiement", QStringLiteral("Payment mode"));
    ModePaiement->menuAction()->setEnabled(false);
    addItem(ModePaiement, "AjouterMode", QStringLiteral("Add a payment mode"), {},
            form2Command(&expenses::Form2::AjouterMode));
    addItem(ModePaiement, "EffacerMode", QStringLiteral("Erase the active payment mode"), {},
            form2Command(&expenses::Form2::EffacerMode));
    addItem(depense, "Sauvegarder", QStringLiteral("Save the expense"), {}, form2Command(&expenses::Form2::SaveExpense))
        ->setEnabled(false);
    addItem(depense, "Calendrier1", QStringLiteral("Choose a new date with the calendar"), {},
            form2Command(&expenses::Form2::openCalendar))
        ->setEnabled(false);

    QMenu* consultation = addMenu(nullptr, "consultation", QStringLiteral("&Search"));
    consultation->menuAction()->setVisible(false);
    addItem(consultation, "AfficherCon", QStringLiteral("Expenses search module"),
            QKeySequence(QStringLiteral("Ctrl+F")), [this] { showWindow(WindowId::Search); });
    addSeparator(consultation, "Ligne2");
    addItem(consultation, "ExecuterRequete", QStringLiteral("Execute the search"),
            QKeySequence(QStringLiteral("Ctrl+T")), pending("ExecuterRequete"))
        ->setEnabled(false);
    addItem(consultation, "Modifier", QStringLiteral("Rename a category or a payment mode"), {}, pending("Modifier"))
        ->setEnabled(false);
    addItem(consultation, "Calendrier2", QStringLiteral("Calendar (search)"), {}, pending("Calendrier2"))
        ->setEnabled(false);

    QMenu* Tableau = addMenu(nullptr, "Tableau", QStringLiteral("&Table"));
    Tableau->menuAction()->setVisible(false);
    QMenu* AfficherChamps = addMenu(Tableau, "AfficherChamps", QStringLiteral("Fields displayed"));
    const std::array<std::pair<QString, QString>, 7> fieldCaptions = {{
        {QStringLiteral("Category"), QStringLiteral("F2")},
        {QStringLiteral("Purchase date"), QStringLiteral("F3")},
        {QStringLiteral("Amount"), QStringLiteral("F4")},
        {QStringLiteral("Payment mode"), QStringLiteral("F5")},
        {QStringLiteral("Description"), QStringLiteral("F6")},
        {QStringLiteral("Store"), QStringLiteral("F7")},
        {QStringLiteral("City"), QStringLiteral("F8")},
    }};
    for (std::size_t i = 0; i < FieldEntries.size(); ++i) {
        const char* name = FieldEntries[i].first;
        QAction* entry = addItem(AfficherChamps, name, fieldCaptions[i].first, QKeySequence(fieldCaptions[i].second),
                                 pending(name));
        entry->setCheckable(true);
        entry->setChecked(true);
    }
    addItem(Tableau, "ModifDep", QStringLiteral("Modify the active expense"), {}, pending("ModifDep"));
    addItem(Tableau, "EffacerDep", QStringLiteral("Erase the active expense"), {}, pending("EffacerDep"));
    addItem(Tableau, "mDescription", QStringLiteral("View the complete description"), {}, pending("mDescription"));
    addSeparator(Tableau, "Ligne6");
    addItem(Tableau, "Rapport1", QStringLiteral("Report (HTML format)"), {}, pending("Rapport1"));
    addItem(Tableau, "Rapport", QStringLiteral("Report (Excel format)"), {}, pending("Rapport"));
    addItem(Tableau, "Graphique", QStringLiteral("Graph (Excel format)"), {}, pending("Graphique"));

    QMenu* Suivre = addMenu(nullptr, "Suivre", QStringLiteral("&Operations"));
    Suivre->menuAction()->setVisible(false);
    addItem(Suivre, "Revenues", QStringLiteral("Income data entry module"), QKeySequence(QStringLiteral("Ctrl+R")),
            [this] { showWindow(WindowId::Income); });
    addItem(Suivre, "Suivi", QStringLiteral("Monthly cumulative follow-up"), QKeySequence(QStringLiteral("Ctrl+S")),
            [this] { showWindow(WindowId::FollowUp); });
    addItem(Suivre, "Planif", QStringLiteral("Manual monthly-planning"), QKeySequence(QStringLiteral("Ctrl+P")),
            [this] { showWindow(WindowId::ManualPlanning); })
        ->setEnabled(false);
    addItem(Suivre, "AutoPlanif", QStringLiteral("Automatic monthly-planning"), QKeySequence(QStringLiteral("Ctrl+L")),
            [this] { showWindow(WindowId::AutoPlanning); })
        ->setEnabled(false);

    QMenu* Aide = addMenu(nullptr, "Aide", QStringLiteral("&Help"));
    addItem(Aide, "Auteur", QStringLiteral("Help summary"), {}, [this] { showHelpSummary(); });
    addItem(Aide, "Wizard", QStringLiteral("Wizard"), QKeySequence(QStringLiteral("Ctrl+W")), [this] { showWizard(); });
    addSeparator(Aide, "mLigne1");
    addItem(Aide, "Propos", QStringLiteral("About Budgora"), {}, [this] { Propos(); });
    addItem(Aide, "visit", QStringLiteral("Visit the Budgora web site"), {}, [this] { visit(); });
}

void MDIForm1::setMenuEnabled(const QString& objectName, bool enabled)
{
    if (QAction* item = menuItem(objectName))
        item->setEnabled(enabled);
}

void MDIForm1::setMenuVisible(const QString& objectName, bool visible)
{
    if (QAction* item = menuItem(objectName))
        item->setVisible(visible);
}

void MDIForm1::syncFieldChecks()
{
    const budget::ColumnFlags& columns = budget::session().columns;
    for (const auto& [name, flag] : FieldEntries)
        if (QAction* entry = menuItem(QString::fromLatin1(name)))
            entry->setChecked(columns.*flag);
}

void MDIForm1::pendingCommand(const QString& menuName)
{
    // The windows and actions of these commands are not part of the program
    // yet. A checkable entry keeps showing the flag it stands for.
    Q_UNUSED(menuName);
    syncFieldChecks();
}

// ---------------------------------------------------------------- toolbar

void MDIForm1::buildToolbar()
{
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(platform::twipsToPixels(ToolbarGeometry::StripHeight));
    Picture1->setAutoFillBackground(true);
    Picture1->setBackgroundRole(QPalette::Window);
    Picture1->setMouseTracking(true);
    Picture1->installEventFilter(this);

    ImgBackground = new QLabel(Picture1);
    ImgBackground->setObjectName(QStringLiteral("ImgBackground"));
    ImgBackground->setScaledContents(true);
    ImgBackground->setPixmap(toolbarBackground(QSize(64, Picture1->height())));
    ImgBackground->setMouseTracking(true);
    ImgBackground->installEventFilter(this);

    for (int index = 0; index < ToolbarGeometry::ButtonCount; ++index) {
        auto* frame = new QFrame(Picture1);
        frame->setObjectName(QStringLiteral("CoolBar_%1").arg(index));
        frame->setFrameStyle(QFrame::NoFrame);
        auto* picture = new QLabel(Picture1);
        picture->setObjectName(QStringLiteral("CoolBarImageColor_%1").arg(index));
        picture->setScaledContents(true);
        const ToolbarGeometry::Rect& p = toolbar_.picture(index);
        picture->setPixmap(
            toolbarPicture(index, QSize(platform::twipsToPixels(p.width), platform::twipsToPixels(p.height))));
        for (QWidget* part : {static_cast<QWidget*>(frame), static_cast<QWidget*>(picture)}) {
            part->setProperty(ToolbarIndexProperty, index);
            part->setToolTip(Tooltips.at(index));
            part->setMouseTracking(true);
            part->installEventFilter(this);
        }
        CoolBar.at(index) = frame;
        CoolBarImageColor.at(index) = picture;
        applyToolbarGeometry(index);
        picture->raise();
        const bool offeredAtStart = index == 0 || index == 1 || index == 7;
        frame->setVisible(offeredAtStart);
        picture->setVisible(offeredAtStart);
    }
}

void MDIForm1::applyToolbarGeometry(int index)
{
    const auto toPixels = [](const ToolbarGeometry::Rect& r) {
        return QRect(platform::twipsToPixels(r.left), platform::twipsToPixels(r.top), platform::twipsToPixels(r.width),
                     platform::twipsToPixels(r.height));
    };
    CoolBar.at(index)->setGeometry(toPixels(toolbar_.frame(index)));
    CoolBarImageColor.at(index)->setGeometry(toPixels(toolbar_.picture(index)));
}

void MDIForm1::setToolbarBorder(int index, bool shown)
{
    if (index < 0 || index >= ToolbarGeometry::ButtonCount)
        return;
    CoolBar.at(index)->setFrameStyle(shown ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    CoolBar.at(index)->setLineWidth(1);
}

void MDIForm1::MoveMouse(int index)
{
    if (highlightedButton_ != -1 && highlightedButton_ != index)
        setToolbarBorder(highlightedButton_, false);
    highlightedButton_ = index;
    setToolbarBorder(index, true);
}

void MDIForm1::ButtonDown(int index)
{
    if (toolbar_.press(index))
        applyToolbarGeometry(index);
}

void MDIForm1::ButtonUp(int index)
{
    if (!toolbar_.release(index))
        return;
    applyToolbarGeometry(index);
    runToolbarCommand(index);
}

void MDIForm1::ClearToolbarHighlight()
{
    setToolbarBorder(highlightedButton_, false);
    highlightedButton_ = -1;
}

void MDIForm1::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        platform::dialogs().information(this, InformationTitle, QString::fromStdString(error.what()));
    }
}

void MDIForm1::runToolbarCommand(int index)
{
    runCommand([this, index] {
        switch (index) {
        case 0: NouvelleBase(); break;
        case 1: OuvrirBase(); break;
        case 2: AfficherDep(); break;
        case 3: showWindow(WindowId::Search); break;
        case 4: showWindow(WindowId::ManualPlanning); break;
        case 5: showWindow(WindowId::AutoPlanning); break;
        case 6: showWindow(WindowId::FollowUp); break;
        case 7: showHelpSummary(); break;
        case 8: showWindow(WindowId::Income); break;
        default: break;
        }
    });
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant index = watched->property(ToolbarIndexProperty);
    if (index.isValid()) {
        // A release arrives at the part that was pressed, wherever the pointer is.
        switch (event->type()) {
        case QEvent::MouseMove: MoveMouse(index.toInt()); return true;
        case QEvent::MouseButtonPress: ButtonDown(index.toInt()); return true;
        case QEvent::MouseButtonRelease: ButtonUp(index.toInt()); return true;
        default: break;
        }
    } else if (event->type() == QEvent::MouseMove) {
        ClearToolbarHighlight();
    } else if (watched == Picture1 && event->type() == QEvent::Resize) {
        ImgBackground->setGeometry(Picture1->rect());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- status line

void MDIForm1::buildStatusStrips()
{
    Status1 = new QFrame(this);
    Status1->setObjectName(QStringLiteral("Status1"));
    Status1->setFixedHeight(platform::twipsToPixels(315));
    auto* lowLayout = new QHBoxLayout(Status1);
    lowLayout->setContentsMargins(1, 1, 1, 1);
    Label1 = boxedLabel(QStringLiteral("Label1"), Status1);
    lowLayout->addWidget(Label1);
    Status1->hide();

    Status2 = new QFrame(this);
    Status2->setObjectName(QStringLiteral("Status2"));
    Status2->setFixedHeight(platform::twipsToPixels(315));
    auto* highLayout = new QHBoxLayout(Status2);
    highLayout->setContentsMargins(1, 1, 1, 1);
    for (int i = 2; i <= 6; ++i)
        highLayout->addWidget(boxedLabel(QStringLiteral("Label%1").arg(i), Status2));
    Status2->hide();
}

void MDIForm1::RefreshStatusTotals()
{
    const budget::Session& s = budget::session();
    const QDate today = platform::today();
    Label1->setText(statusLineText(budget::computeStatusTotals(s.db, today), today, s.decimalSeparator));
    // The strip is shown from the entry window's first activation on and
    // never hidden; showing it here keeps the totals from being written
    // into a hidden strip.
    Status1->show();
    Status2->hide();
}

void MDIForm1::showStatusLine(const QString& text)
{
    Label1->setText(text);
    Status1->show();
}

// ---------------------------------------------------------------- budgets

void MDIForm1::showOpenBudgetTools()
{
    setMenuEnabled(QStringLiteral("Exporter"), true);
    for (const int index : {2, 3, 4, 5, 6, 8}) {
        CoolBar.at(index)->show();
        CoolBarImageColor.at(index)->show();
    }
    syncFieldChecks();
}

QString MDIForm1::budgetBecameCurrent(std::initializer_list<WindowId> windowsToClose)
{
    showOpenBudgetTools();

    QString problem;
    try {
        SaveOptions();
    } catch (const OptionsError& error) {
        problem = error.description();
    }
    setWindowTitle(QStringLiteral("Budgora [ ") + budget::session().budgetPath + QStringLiteral(" ]"));
    for (const WindowId id : windowsToClose)
        closeWindow(id);
    showWindow(WindowId::ExpenseEntry);
    return problem;
}

void MDIForm1::offerBudgetCommands()
{
    for (const char* name : {"Planif", "AutoPlanif", "Securite"})
        setMenuEnabled(QString::fromLatin1(name), true);
    for (const char* name : {"depense", "consultation", "Suivre"})
        setMenuVisible(QString::fromLatin1(name), true);
}

void MDIForm1::saveOptions()
{
    try {
        SaveOptions();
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
    std::optional<platform::BusyCursor> busy(std::in_place);
    try {
        createBudgetSession(path);
    } catch (const std::exception& error) {
        busy.reset();
        platform::dialogs().information(this, InformationTitle, QString::fromStdString(error.what()));
        return;
    }
    const QString problem = budgetBecameCurrent(
        {WindowId::Search, WindowId::Results, WindowId::ExpenseEntry, WindowId::ManualPlanning});
    busy.reset();
    frmWizard wizard(this, this);
    platform::dialogs().runModal(wizard);
    offerBudgetCommands();
    reportOptionsProblem(problem);
}

void MDIForm1::OuvrirBase()
{
    const QString path = platform::dialogs().openFile(this, budgetFileDialog(QStringLiteral("Open an existing database")));
    if (!path.isEmpty())
        openBudgetFile(path);
}

bool MDIForm1::openBudgetFile(const QString& path)
{
    std::optional<platform::BusyCursor> busy(std::in_place);
    try {
        openBudgetSession(path);
    } catch (const std::exception&) {
        busy.reset();
        platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                    InformationTitle, QString::fromLatin1(budget::NotABudgetMessage));
        return false;
    }
    const QString problem = budgetBecameCurrent({WindowId::Search, WindowId::Results, WindowId::ExpenseEntry,
                                                 WindowId::FollowUp, WindowId::ManualPlanning});
    offerBudgetCommands();
    busy.reset();
    reportOptionsProblem(problem);
    return true;
}

bool MDIForm1::openBudgetAtStartUp(const QString& path)
{
    try {
        openBudgetSession(path);
    } catch (const std::exception&) {
        return false;
    }
    showOpenBudgetTools();
    openWindow(WindowId::ExpenseEntry, true);
    setWindowTitle(QStringLiteral("Budgora [ ") + budget::session().budgetPath + QStringLiteral(" ]"));
    offerBudgetCommands();
    return true;
}

// ---------------------------------------------------------------- commands

void MDIForm1::AfficherDep()
{
    platform::BusyCursor busy;
    if (budget::session().searchListsStale)
        refreshSearchLists();
    else
        hideWindow(WindowId::Search);
    closeWindow(WindowId::Results);
    showWindow(WindowId::ExpenseEntry);
}

expenses::Form2* MDIForm1::form2() const { return qobject_cast<expenses::Form2*>(findWindow(WindowId::ExpenseEntry)); }

void MDIForm1::refreshSearchLists()
{
    // The search window keeps its lists itself; it is not part of the program yet.
}

void MDIForm1::discardFollowUp()
{
    closeWindow(WindowId::FollowUp);
    const QDate today = platform::today();
    budget::session().monthWindow = budget::ComputeMonthWindow(today.month(), today.year());
}

void MDIForm1::showHelpSummary() { platform::help().showTopic(HelpSummaryTopic); }

void MDIForm1::showWizard()
{
    std::optional<platform::BusyCursor> busy(std::in_place);
    frmWizard wizard(this, this);
    busy.reset(); // the normal cursor is back as the wizard comes up
    platform::dialogs().runModal(wizard);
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

void MDIForm1::exitSequence()
{
    if (exited_)
        return;
    exited_ = true;
    if (!isMinimized())
        storePlacement(placementOf(frameGeometry()));
    {
        platform::BusyCursor busy;
        budget::Session& s = budget::session();
        try {
            budget::CompactBudget(s.db, s.budgetPath,
                                  QDir(platform::applicationDirectory()).filePath(QStringLiteral("n_budget.mbd")));
        } catch (const std::exception&) {
            // The budget file stays as it was.
        }
    }
    platform::help().close();
    if (quit_)
        quit_();
}

// ---------------------------------------------------------------- working windows

void MDIForm1::setWindowFactory(WindowId id, WindowFactory factory) { factories_[id] = std::move(factory); }

QMdiSubWindow* MDIForm1::subWindow(WindowId id) const
{
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

QWidget* MDIForm1::findWindow(WindowId id) const
{
    QMdiSubWindow* sub = subWindow(id);
    return sub ? sub->widget() : nullptr;
}

void MDIForm1::showWindow(WindowId id) { openWindow(id, false); }

bool MDIForm1::openWindow(WindowId id, bool silent)
{
    QMdiSubWindow* sub = subWindow(id);
    if (!sub) {
        const auto factory = factories_.find(id);
        if (factory == factories_.end() || !factory->second)
            return false;
        QWidget* window = nullptr;
        try {
            window = factory->second(*this);
        } catch (const std::exception& error) {
            if (!silent)
                platform::dialogs().information(this, InformationTitle, QString::fromStdString(error.what()));
            return false;
        }
        if (!window)
            return false;
        // A window may ask for its frame (for instance no title bar) through its own flags.
        const Qt::WindowFlags hints = window->windowFlags() & ~Qt::WindowType_Mask;
        sub = mdiArea_->addSubWindow(window, hints);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        windows_[id] = sub;
        connect(sub, &QObject::destroyed, this, [this, id, sub] {
            const auto found = windows_.find(id);
            if (found != windows_.end() && (found->second.isNull() || found->second.data() == sub))
                windows_.erase(found);
        });
    }
    sub->show();
    sub->widget()->show();
    sub->raise();
    mdiArea_->setActiveSubWindow(sub);
    return true;
}

void MDIForm1::activateLatestVisibleExcept(QMdiSubWindow* leaving)
{
    const QList<QMdiSubWindow*> history = mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto other = history.crbegin(); other != history.crend(); ++other) {
        if (*other != leaving && (*other)->isVisible()) {
            mdiArea_->setActiveSubWindow(*other);
            return;
        }
    }
}

void MDIForm1::hideWindow(WindowId id)
{
    QMdiSubWindow* sub = subWindow(id);
    if (!sub)
        return;
    sub->hide();
    if (sub != activeWindow_)
        return;
    // The area keeps a hidden window active: the latest visible one takes over.
    activateLatestVisibleExcept(sub);
    if (activeWindow_ != sub)
        return;
    activeWindow_ = nullptr;
    mdiArea_->setActiveSubWindow(nullptr);
    if (auto* working = dynamic_cast<platform::WorkingWindow*>(sub->widget()))
        working->deactivated();
}

void MDIForm1::closeWindow(WindowId id)
{
    QMdiSubWindow* sub = subWindow(id);
    windows_.erase(id);
    if (!sub)
        return;
    const bool wasActive = sub == activeWindow_;
    if (wasActive) {
        // The window hears that it is no longer the active one before it goes.
        activeWindow_ = nullptr;
        if (auto* working = dynamic_cast<platform::WorkingWindow*>(sub->widget()))
            working->deactivated();
    }
    sub->close(); // destroyed once control returns to the event loop
    if (wasActive && !activeWindow_)
        activateLatestVisibleExcept(sub);
}

void MDIForm1::onSubWindowActivated(QMdiSubWindow* window)
{
    if (!window && activeWindow_ && activeWindow_->isVisible() && mdiArea_->subWindowList().contains(activeWindow_))
        return; // the whole main window lost the focus: the working window stays the active one
    QMdiSubWindow* previous = activeWindow_;
    if (previous == window)
        return;
    activeWindow_ = window;
    runCommand([&] {
        if (previous)
            if (auto* working = dynamic_cast<platform::WorkingWindow*>(previous->widget()))
                working->deactivated();
    });
    runCommand([&] {
        if (window && window == activeWindow_)
            if (auto* working = dynamic_cast<platform::WorkingWindow*>(window->widget()))
                working->activated();
    });
}

} // namespace app

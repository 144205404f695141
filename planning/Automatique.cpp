/*
 * Runs the automatic monthly planning. readMonths fills the two month lists and records the budget
 * and month they were read for. Clicking on or focusing a way's controls selects that way, and
 * Command1_Click then runs either the copy or the planning from spending. Each run backs the
 * budget up before writing. On success, finish opens or reloads the manual planning window and
 * closes this one. activated reads the lists again only when the recorded budget or month no
 * longer holds.
 */
#include "planning/Automatique.h"

#include "budget/Dates.h"
#include "budget/Planning.h"
#include "planning/Install.h"
#include "platform/Session.h"
#include "planning/Planification.h"
#include "planning/PlanningControls.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "planning/PlanningTexts.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <exception>

namespace planning {

namespace {

// This must match the combo item text added in buildControls. Any other text is read as Higher.
const QString Inferior = QStringLiteral("Inferior");

// Year first, then month. For example, {month 3, year 2024} comes before {month 1, year 2025}
// because 2024 < 2025.
bool before(budget::MonthYear a, budget::MonthYear b)
{
    return a.year < b.year || (a.year == b.year && a.month < b.month);
}

// Fills a month list, the current month left out (and, when `pastOnly`,
// every later month too), and selects its first item.
void fill(QListWidget* list, const std::vector<budget::MonthYear>& months, budget::MonthYear current,
          bool pastOnly = false)
{
    // Blocked signals keep the refill from emitting currentRowChanged, which would otherwise
    // switch the selected way.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const budget::MonthYear month : months)
        if (month != current && (!pastOnly || before(month, current)))
            list->addItem(monthItem(month));
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// The month of a list's selected item, if any.
std::optional<budget::MonthYear> selectedMonth(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // No selection gives none.
    return selected.isEmpty() ? std::nullopt : monthOfItem(selected.first()->text());
}

} // namespace

Automatique::Automatique(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("Automatique"));
    setWindowTitle(QStringLiteral("Automatic monthly-planning"));
    setMouseTracking(true);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The controls must exist before readMonths writes into the lists and labels.
    buildControls();
    platform::enableWhileWritable(activate_, session_.db);
    readMonths();
    // The window opens on the copy way.
    selectWay(true);
}

void Automatique::readMonths()
{
    const budget::MonthYear current = currentMonth();
    fill(copyMonths_, budget::snapshotMonths(session_.db), current);
    // Only a month that is over has a whole month's spending to plan from.
    fill(spendingMonths_, budget::expenseMonths(session_.db), current, true);
    // The stamps are recorded only after both fills succeed. If a read throws, they keep their old
    // values, so activated tries again next time.
    current_ = current;
    listsBudget_ = session_.budgetPath;

    // The adjust labels use the month name in lower case, a space and the year. The into-month
    // label uses the list item's form.
    const QString month = budget::monthName(current_.month).toLower() + QLatin1Char(' ') + QString::number(current_.year);
    intoMonth_->setText(QStringLiteral("into the month of ") + monthItem(current_));
    adjust_[0]->setText(QStringLiteral("-  adjust the warning amount of each category for ") + month +
                        QStringLiteral(" so that it is"));
    adjust_[1]->setText(QStringLiteral("-  adjust the exceeded amount of each category for ") + month +
                        QStringLiteral(" so that it is"));
}

bool Automatique::copyWaySelected() const { return option_[1]->isChecked(); }

SpendingPlan Automatique::spendingPlan() const
{
    const auto direction = [this](int i) {
        return direction_[i]->currentText() == Inferior ? Direction::Inferior : Direction::Higher;
    };
    // The bars run negative, so a bar at -30 with its combo on "Inferior" gives 30 and
    // Direction::Inferior.
    return {-percent_[0]->value(), direction(0), -percent_[1]->value(), direction(1)};
}

void Automatique::selectWay(bool copy)
{
    // In an exclusive group, unchecking the checked button is ignored. When copy is false, it is
    // the check on option_[0] that actually switches the way.
    option_[1]->setChecked(copy);
    option_[0]->setChecked(!copy);
}

void Automatique::percentChanged(int index)
{
    // A bar value of -45 shows as "45 %". Moving either bar also selects the way from spending.
    percentShown_[index]->setText(QString::number(-percent_[index]->value()) + QStringLiteral(" %"));
    selectWay(false);
}

void Automatique::Command1_Click()
{
    if (copyWaySelected())
        runCopy();
    else
        runFromSpending();
}

void Automatique::runCopy()
{
    const std::optional<budget::MonthYear> from = selectedMonth(copyMonths_);
    // Nothing is selected, possibly because the list is empty: the user is told, and nothing is
    // backed up or written.
    if (!from) {
        platform::dialogs().information(this, InformationTitle, NoEarlierMonth);
        return;
    }
    // The backup is taken before the write, so a failed copy can still be undone from it.
    session_.backUpBefore(QStringLiteral("planning"));
    try {
        CopyPlanning(session_.db, *from, currentMonth());
    } catch (const std::exception& error) {
        // The error is shown unless the damaged-budget notice has already reported it. This window
        // then stays open.
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                        ErrorTitle, describe(error));
        return;
    }
    // finish closes this window, so the message is parented to the window it returns.
    platform::dialogs().information(finish(), InformationTitle, CopyDone);
}

void Automatique::runFromSpending()
{
    const std::optional<budget::MonthYear> from = selectedMonth(spendingMonths_);
    if (!from) {
        // An empty list means there is no earlier month with spending. A list with items but no
        // selection asks for a month.
        platform::dialogs().information(this, InformationTitle,
                                        spendingMonths_->count() == 0 ? NoEarlierSpending : NoEarlierMonth);
        return;
    }
    const SpendingPlan plan = spendingPlan();
    // A refused plan stops before the backup, so it leaves no backup behind.
    if (!spendingPlanAccepted(plan)) {
        platform::dialogs().information(this, InformationTitle, PlanRefused);
        return;
    }
    session_.backUpBefore(QStringLiteral("planning"));
    try {
        PlanFromExpenses(session_.db, plan, *from, currentMonth());
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                        ErrorTitle, describe(error));
        return;
    }
    platform::dialogs().information(finish(), InformationTitle, SpendingDone);
}

QWidget* Automatique::finish()
{
    // The workspace outlives this window, which goes once control returns
    // to the event loop.
    platform::Workspace& workspace = workspace_;
    // This is checked before showWindow: a window that was already open must be told to reload,
    // while a new one reads the planning as it opens.
    const bool planningWasOpen = workspace.findWindow(ManualPlanningWindow) != nullptr;
    try {
        // A new planning window reads, totals and records the new planning as it opens.
        workspace.showWindow(ManualPlanningWindow);
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                        ErrorTitle, describe(error));
    }
    // This window closes even when showWindow failed.
    workspace.closeWindow(AutoPlanningWindow);
    auto* planning = qobject_cast<Planification*>(workspace.findWindow(ManualPlanningWindow));
    if (planning && planningWasOpen)
        planning->reload();
    // When no planning window could be opened, the main widget receives the closing message.
    return planning ? static_cast<QWidget*>(planning) : workspace.mainWidget();
}

void Automatique::activated()
{
    if (parentWidget())
        parentWidget()->raise();
    // Months listed for another budget, or around another current month,
    // would plan from the wrong month and record the wrong one.
    if (session_.budgetPath != listsBudget_ || currentMonth() != current_) {
        try {
            readMonths();
        } catch (const std::exception& error) {
            // The lists are emptied so that months from the previous budget or month cannot be
            // planned from. The stamps stay old, so the next activation reads again.
            copyMonths_->clear();
            spendingMonths_->clear();
            if (!platform::toldByDamageNotice(error))
                platform::dialogs().information(this, InformationTitle, describe(error));
        }
    }
    // This always comes last, overriding any way that the list changes above may have selected.
    selectWay(true);
}

void Automatique::keyPressEvent(QKeyEvent* event)
{
    // Command1 is the default button: Enter anywhere in the window runs it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && activate_->isEnabled()) {
        event->accept();
        activate_->click();
        return;
    }
    // While the button is disabled, Enter gets the ordinary handling.
    QWidget::keyPressEvent(event);
}

bool Automatique::eventFilter(QObject* watched, QEvent* event)
{
    // Focusing a direction combo selects the way from spending. The event is passed on, not
    // consumed.
    if (event->type() == QEvent::FocusIn && (watched == direction_[0] || watched == direction_[1]))
        selectWay(false);
    return QWidget::eventFilter(watched, event);
}

} // namespace planning

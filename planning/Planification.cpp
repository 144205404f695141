#include "planning/Planification.h"

#include "budget/AmountText.h"
#include "budget/Dates.h"
#include "platform/Session.h"
#include "planning/PlanningControls.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "planning/PlanningLogic.h"
#include "planning/PlanningModel.h"
#include "planning/PlanningTexts.h"
#include "platform/AmountEdit.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <exception>

namespace planning {

namespace {

// An amount as the frame's boxes show it; an amount that cannot be shown
// (Null) leaves the box empty. A box widens its limit for a longer amount
// rather than cut it.
void showAmount(platform::AmountEdit* box, const std::optional<budget::Money>& amount, QChar separator)
{
    const QString text = amount ? amount->toPlainText(separator) : QString();
    box->setMaxLength(std::max(budget::AmountMaxLength, int(text.size())));
    box->setText(text);
    box->setCursorPosition(0);
}

// A message box's text; an empty box keeps a Null message Null.
std::optional<QString> messageOf(const MessageEdit* box, const std::optional<QString>& before)
{
    const QString text = box->toPlainText();
    if (text.isEmpty() && !before)
        return std::nullopt;
    return text;
}

} // namespace

Planification::Planification(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("Planification"));
    setWindowTitle(QStringLiteral("Manual monthly-planning"));
    setMouseTracking(true);
    // A fixed frame with a title and no window buttons inside the main window.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    model_ = new PlanningModel(session_.decimalSeparator, this);
    buildControls();
    warning_->setDecimalSeparator(session_.decimalSeparator);
    exceeded_->setDecimalSeparator(session_.decimalSeparator);

    loadRows();
    // A budget that can only be read is shown for reading: nothing to save.
    // One being checked becomes writable once its check has passed.
    platform::enableWhileWritable(save_, session_.db);
    const budget::MonthYear month = currentMonth();
    title_->setText(QStringLiteral("Manual monthly-planning for ") + budget::monthName(month.month).toLower() +
                    QLatin1Char(' ') + QString::number(month.year));
    showAmount(warning_, budget::Money(), session_.decimalSeparator);
    showAmount(exceeded_, budget::Money(), session_.decimalSeparator);
    DBGrid1_AfterUpdate();

    platform::connectGuarded(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             QStringLiteral("The planning of the category could not be shown."),
                             [this] { loadCurrentRow(); });
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void Planification::loadRows() { model_->setRows(budget::planningRows(session_.db)); }

void Planification::reload()
{
    try {
        loadRows();
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            reportFailure(describe(error));
        return;
    }
    DBGrid1_AfterUpdate();
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void Planification::loadCurrentRow()
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    const budget::PlanningRow& row = model_->planningRow(current.row());
    category_->setText(row.category);
    category_->setCursorPosition(0);
    showAmount(warning_, row.warningAmount, session_.decimalSeparator);
    showAmount(exceeded_, row.exceededAmount, session_.decimalSeparator);
    warningMessage_->setMessage(row.warningMessage.value_or(QString()));
    exceededMessage_->setMessage(row.exceededMessage.value_or(QString()));
}

bool Planification::showTotals()
{
    try {
        const budget::PlanningTotals totals = budget::planningTotals(session_.db);
        totals_->setTotals(totals.warning.toDisplayText(session_.decimalSeparator),
                           totals.exceeded.toDisplayText(session_.decimalSeparator));
        // A total wider than its column widened the grid: the window grows with it.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && isVisible()) {
            adjustSize();
            frame->adjustSize();
        }
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            reportFailure(describe(error));
        return false;
    }
    return true;
}

void Planification::DBGrid1_AfterUpdate()
{
    // A budget whose totals cannot be read cannot record its planning
    // either: one message says so.
    if (!showTotals() || session_.db.isReadOnly())
        return;
    const budget::MonthYear month = currentMonth();
    try {
        SnapshotPlanning(session_.db, budget::monthName(month.month), month.year);
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            reportFailure(describe(error));
    }
}

void Planification::reportFailure(const QString& description)
{
    // Before the window is first shown, the message stands over the main window.
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : workspace_.mainWidget();
    platform::dialogs().message(owner, platform::MessageIcon::Information, platform::MessageButtons::Ok, ErrorTitle,
                                description);
}

budget::PlanningRow Planification::frameRow(const budget::PlanningRow& current) const
{
    budget::PlanningRow row = current; // the name read with the row is its key
    row.warningAmount = budget::Money::parse(warning_->text(), session_.decimalSeparator);
    row.exceededAmount = budget::Money::parse(exceeded_->text(), session_.decimalSeparator);
    row.warningMessage = messageOf(warningMessage_, current.warningMessage);
    row.exceededMessage = messageOf(exceededMessage_, current.exceededMessage);
    return row;
}

void Planification::save()
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return; // no category: nothing to save
    const budget::PlanningRow row = frameRow(model_->planningRow(current.row()));
    for (const auto& [box, empty] : {std::pair{warning_, WarningAmountEmpty}, std::pair{exceeded_, ExceededAmountEmpty}})
        if (box->text().trimmed().isEmpty()) {
            platform::dialogs().information(this, InformationTitle, empty);
            return;
        }
    if (!row.warningAmount || !row.exceededAmount || *row.warningAmount > *row.exceededAmount) {
        platform::dialogs().information(this, InformationTitle, WarningAboveExceeded);
        return;
    }
    for (const MessageEdit* box : {warningMessage_, exceededMessage_}) {
        const int length = int(box->toPlainText().size());
        if (length > box->maxLength()) {
            platform::dialogs().information(this, InformationTitle, messageTooLong(box->accessibleName(), length));
            return;
        }
    }
    try {
        if (!savePlanning(session_.db, row, currentMonth())) {
            reportFailure(categoryGone(row.category));
            return;
        }
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            reportFailure(describe(error));
        return;
    }
    model_->replaceRow(current.row(), row);
    showTotals();
}

} // namespace planning

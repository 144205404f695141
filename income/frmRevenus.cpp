/*
 * The income window: a grid of the income of the chosen mode (month, year or all) backed by
 * IncomeModel, the total of the same rows, and fields for source, description, date and amount of
 * a new income. The constructor builds the model and controls, lists the rows (a failure there
 * throws out of it), clears the entry and shows the total before subscribing to the budget's
 * change notices. Saving and erasing go through the budget, each inside an undo step; neither
 * reloads the grid itself, which is relisted in budgetChanged on an income or whole-budget change.
 * Every failure goes through reportFailure.
 */
#include "income/frmRevenus.h"

#include "budget/Dates.h"
#include "platform/Session.h"
#include "income/IncomeModel.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "budget/UndoJournal.h"

#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>

#include <exception>

namespace income {

frmRevenus::frmRevenus(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("frmRevenus"));
    setWindowTitle(QStringLiteral("Income data entry module"));
    setMouseTracking(true);
    // A fixed frame with a title and no window buttons inside the main window.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    model_ = new IncomeModel(session_, this);
    buildControls();
    platform::enableWhileWritable(save_, session_.db);
    platform::enableWhileWritable(delete_, session_.db);
    amount_->setDecimalSeparator(session_.decimalSeparator);
    loadRows(); // a refusal of the budget is thrown: no window
    clearEntry();
    // Shows the total and refreshes the status line's totals.
    DBGrid1_AfterUpdate();
    // Connected last, so no relist runs before the window is complete.
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, &frmRevenus::budgetChanged);
}

void frmRevenus::loadRows()
{
    // The listing is built before the model is touched: when listIncome throws, the grid keeps its
    // previous rows.
    model_->setRows(listIncome(session_.db, mode_, platform::today()));
    // The first row is the current one, as the delete takes it.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void frmRevenus::listIn(ListingMode mode)
{
    mode_ = mode;
    relist();
    // The status totals are refreshed even when the listing failed.
    workspace_.refreshStatusTotals();
}

void frmRevenus::relist()
{
    try {
        const platform::BusyCursor busy;
        loadRows();
    } catch (const std::exception& error) {
        // One message for the listing: the rows and their total stay as they were.
        reportFailure(InformationTitle, error);
        return;
    }
    // The total is shown only after the rows loaded, so both stay matched.
    showTotal();
}

void frmRevenus::budgetChanged(budget::Changes changes)
{
    // The status line follows the same change by itself.
    if (changes & (budget::Change::Income | budget::Change::WholeBudget))
        relist();
}

void frmRevenus::showTotal()
{
    try {
        // On failure the previous total text stays.
        total_->setText(incomeTotal(session_.db, mode_, platform::today()).toDisplayText(session_.decimalSeparator));
    } catch (const std::exception& error) {
        reportFailure(InformationTitle, error);
    }
}

void frmRevenus::DBGrid1_AfterUpdate()
{
    showTotal();
    workspace_.refreshStatusTotals();
}

void frmRevenus::clearEntry()
{
    source_->clear();
    description_->clear();
    // The amount starts at zero, written with the session's separator, with the cursor at its
    // start.
    amount_->setText(budget::Money().toPlainText(session_.decimalSeparator));
    amount_->setCursorPosition(0);
    setCalendarDate(platform::today());
}

void frmRevenus::setCalendarDate(QDate date)
{
    // date_ is the value saved; the text is only its display in the session's format.
    date_ = date;
    dateText_->setText(budget::formatDate(date, session_.dateFormat));
}

void frmRevenus::save()
{
    budget::Money amount;
    // The amount is filled only when there is no refusal; a refusal puts the focus on the field it
    // names.
    if (const std::optional<Refusal> refusal = checkNewIncome(source_->text(), description_->toPlainText(),
                                                              amount_->text(), session_.decimalSeparator, &amount)) {
        platform::dialogs().information(this, InformationTitle, refusal->message);
        switch (refusal->field) {
        case IncomeField::Source:
            source_->setFocus();
            break;
        case IncomeField::Description:
            description_->setFocus();
            break;
        case IncomeField::Amount:
            amount_->setFocus();
            break;
        }
        return;
    }
    try {
        const platform::BusyCursor busy;
        // The date comes from date_, not from the displayed text.
        addIncome(session_.db, NewIncome{source_->text(), description_->toPlainText(), date_, amount});
    } catch (const std::exception& error) {
        // The fields stay as typed.
        reportFailure(ErrorTitle, error);
        return;
    }
    // The entry is cleared only after a successful save.
    clearEntry();
    source_->setFocus();
}

void frmRevenus::erase()
{
    // With an empty grid nothing is asked.
    if (model_->rowCount() == 0)
        return;
    // No is the default answer; anything but Yes only returns the focus to the grid.
    if (platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::YesNo,
                                     DeletionTitle, DeletionQuestion, platform::Answer::No)
        != platform::Answer::Yes) {
        grid_->setFocus();
        return;
    }
    const QModelIndex current = grid_->currentIndex();
    // Without a current index, the first row is the one erased.
    const int row = current.isValid() ? current.row() : 0;
    try {
        // incomeRow uses at(), so a row out of range throws and is reported like a budget failure;
        // a row without an amount is described as zero.
        const IncomeRow income = model_->incomeRow(row);
        // The step is alive while deleteIncome runs, and ends with the try block.
        const budget::UndoStep step(session_.db, QStringLiteral("erase of the income %1 from %2")
                                                     .arg(income.amount.value_or(budget::Money())
                                                              .toPlainText(session_.decimalSeparator),
                                                          income.source));
        deleteIncome(session_.db, income.rowid);
    } catch (const std::exception& error) {
        reportFailure(InformationTitle, error);
        return;
    }
    source_->setFocus();
}

void frmRevenus::openCalendar() { workspace_.showCalendarFor(*this); }

std::optional<QPoint> frmRevenus::calendarPosition() const
{
    // A fixed position in twips, whatever the window's geometry; a position is always given.
    return QPoint(platform::twipsToPixels(5800), platform::twipsToPixels(2800));
}

void frmRevenus::reportFailure(const QString& title, const std::exception& error)
{
    if (platform::toldByDamageNotice(error))
        return;
    // Before the window is first shown, the message stands over the main window.
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : workspace_.mainWidget();
    platform::dialogs().information(owner, title, QString::fromStdString(error.what()));
}

bool frmRevenus::eventFilter(QObject* watched, QEvent* event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Erasing on a release that is not auto-repeated means holding Delete erases one income;
        // the press itself still reaches the grid.
        if (watched == grid_ && event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Delete &&
            !key->isAutoRepeat()) {
            platform::guarded(this, EraseFailure, [this] { erase(); });
            return true;
        }
        // Both press and release of Enter are consumed; only a press that is not auto-repeated
        // opens the calendar, so holding Enter opens it once.
        if (watched == dateText_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter goes no further than the date: it opens the calendar.
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                platform::guarded(this, CalendarFailure, [this] { openCalendar(); });
            return true;
        }
    }
    // Every other event goes to the base handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace income

/*
 * Fills and drives the follow-up window, which shows four months side by side. Index 0 of the
 * session's month window is the newest month, while the grid columns and the total labels run from
 * oldest on the left to newest on the right; the helper functions below translate between the two
 * orders. Stepping reads the entering month first, then commits the step history, the session's
 * month window, the model and the labels together. Labels and grid cells are also the source of
 * the HTML report and its chart.
 */
#include "planning/SuiviCumul.h"

#include "budget/Dates.h"
#include "planning/Install.h"
#include "platform/Session.h"
#include "planning/FollowUpModel.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>

#include <exception>

namespace planning {

namespace {

using budget::MonthYear;

// The labels of entry i (0 the newest month): its planned and realised totals
// and its income total.
int plannedLabel(int entry) { return 2 * (3 - entry); }
// For example, entry 0 (newest) uses labels 6 and 7 and income label 3, and entry 3 (oldest) uses
// labels 0 and 1 and income label 0.
int realisedLabel(int entry) { return 2 * (3 - entry) + 1; }
int incomeLabel(int entry) { return 3 - entry; }

} // namespace

SuiviCumul::SuiviCumul(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("SuiviCumul"));
    setWindowTitle(FollowUpTitle);
    setMouseTracking(true);
    // A fixed frame with a title and no window buttons inside the main window.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    model_ = new FollowUpModel(this);
    buildControls();
    // The busy cursor lasts until the constructor returns, so it covers the first fill. An
    // exception from the fill leaves the constructor, and no window exists.
    const platform::BusyCursor busy;
    FillFollowUp();
    // What it shows changed: it discards itself, to be computed afresh.
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, [this](budget::Changes changes) {
        // Only change sets that contain a FollowUpChanges bit close the window; other changes
        // leave its display as it is.
        if (changes & FollowUpChanges)
            workspace_.closeWindow(FollowUpWindow);
    });
}

SuiviCumul::~SuiviCumul()
{
    // The next follow-up starts again from the current month.
    resetMonthWindow(session_);
}

QString SuiviCumul::amountText(budget::Money amount) const { return amount.toDisplayText(session_.decimalSeparator); }

QString SuiviCumul::plannedText(const FollowUpCell& cell, const QString& marker) const
{
    // A month with no snapshot shows the caller's marker instead of an amount; the fill and the
    // step pass different markers.
    if (!cell.hasSnapshot)
        return marker;
    // A snapshot row without an exceeded amount plans nothing: an empty cell.
    return cell.planned ? amountText(*cell.planned) : QString();
}

void SuiviCumul::FillFollowUp()
{
    const MonthWindow& months = session_.monthWindow;
    // The grid cell for month i sits at column 7-2i (planned) and 8-2i (realised); for example,
    // the newest month uses columns 7 and 8 and the oldest uses 1 and 2. Column 0 holds the
    // category, which step() later uses to look the row up.
    const std::vector<FollowUpRow> rows = followUpRows(session_.db, months);
    std::array<MonthTotals, 4> totals;
    for (int i = 0; i < 4; ++i)
        totals[std::size_t(i)] = followUpTotals(session_.db, months[std::size_t(i)]);

    std::vector<FollowUpModel::Row> cells;
    cells.reserve(rows.size());
    for (const FollowUpRow& row : rows) {
        FollowUpModel::Row shown;
        shown[0] = row.category;
        for (int i = 0; i < 4; ++i) {
            const FollowUpCell& cell = row.months[std::size_t(i)];
            shown[std::size_t(7 - 2 * i)] = plannedText(cell, FullFillMarker);
            shown[std::size_t(8 - 2 * i)] = amountText(cell.realised);
        }
        cells.push_back(std::move(shown));
    }
    model_->setRows(std::move(cells));
    showCaptions();
    for (int i = 0; i < 4; ++i)
        showTotals(i, totals[std::size_t(i)]);
    // Column widths are fitted only after the rows, captions and totals all have their texts,
    // because each of them can widen a column.
    fitColumns();
}

void SuiviCumul::showCaptions()
{
    std::array<QString, 4> captions;
    for (int i = 0; i < 4; ++i) {
        // Caption slot 3-i puts the oldest month's caption in label 0, over the leftmost pair of
        // columns.
        captions[std::size_t(3 - i)] = monthCaption(session_.monthWindow[std::size_t(i)]);
        captions_[std::size_t(3 - i)]->setText(captions[std::size_t(3 - i)]);
    }
    model_->setMonthCaptions(captions);
}

void SuiviCumul::showTotals(int entry, const MonthTotals& totals)
{
    totals_[std::size_t(plannedLabel(entry))]->setText(amountText(totals.planned));
    totals_[std::size_t(realisedLabel(entry))]->setText(amountText(totals.realised));
    income_[std::size_t(incomeLabel(entry))]->setText(amountText(totals.income));
}

void SuiviCumul::moveTo(int monthsBack)
{
    for (;;) {
        // Each pass moves one month towards the target depth. The loop stops as soon as no
        // direction remains or a step reports failure, so a failed read cannot loop forever.
        const MonthSteps::Direction direction = steps_.directionFor(monthsBack);
        if (direction == MonthSteps::Direction::None || !step(direction == MonthSteps::Direction::Back))
            break;
    }
    // The thumb shows where the window is, also when a step could not be done.
    const QSignalBlocker quiet(scroll_);
    scroll_->setValue(scroll_->maximum() - steps_.depth());
}

bool SuiviCumul::step(bool back)
{
    const MonthWindow current = session_.monthWindow;
    // Going back, the new window is computed from current[1], the second-newest month. Going
    // forward, it is computed from the month that the step history gives back, and with no history
    // there is no step to take.
    const std::optional<MonthYear> base = back ? std::optional<MonthYear>(current[1]) : steps_.returnMonth();
    if (!base)
        return false; // nothing to return to: the step is not done
    const MonthWindow next = budget::ComputeMonthWindow(base->month, base->year);
    const MonthYear entering = back ? next[3] : next[0];

    // The entering month is read whole before anything moves: a failure
    // leaves the display, the months and the history as they were.
    std::vector<std::array<QString, 2>> cells;
    MonthTotals totals;
    try {
        const platform::BusyCursor busy;
        // Any early return or exception here happens before the history, the window or the grid
        // have changed.
        if (!hasExpenses(session_.db)) {
            informationMessage(NoExpenseInBudget + session_.budgetPath);
            return false;
        }
        MonthCellReader reader(session_.db, entering);
        cells.reserve(model_->rows().size());
        for (const FollowUpModel::Row& row : model_->rows()) {
            // Each cell of the entering month is read by the category name in column 0, in the
            // model's current row order, so the cells line up with the rows passed to shift.
            const FollowUpCell cell = reader.read(row[0]);
            cells.push_back({plannedText(cell, StepMarker), amountText(cell.realised)});
        }
        totals = followUpTotals(session_.db, entering);
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            informationMessage(QString::fromStdString(error.what()));
        return false;
    }

    if (back)
        steps_.steppedBack(current[0]);
    else
        steps_.steppedForward();
    session_.monthWindow = next;
    // Repainting is off while the columns shift and the captions and totals change, so the grid
    // never shows a half-moved state.
    grid_->setUpdatesEnabled(false);
    model_->shift(back, cells);
    showCaptions();
    // The totals' texts move one month; the entering month's are new.
    const auto shiftTexts = [](auto& labels, const std::vector<int>& order) {
        for (std::size_t k = 0; k + 1 < order.size(); ++k)
            labels[std::size_t(order[k])]->setText(labels[std::size_t(order[k + 1])]->text());
    };
    if (back) {
        shiftTexts(totals_, {7, 5, 3, 1});
        shiftTexts(totals_, {6, 4, 2, 0});
        shiftTexts(income_, {3, 2, 1, 0});
        showTotals(3, totals);
    } else {
        shiftTexts(totals_, {1, 3, 5, 7});
        shiftTexts(totals_, {0, 2, 4, 6});
        shiftTexts(income_, {0, 1, 2, 3});
        showTotals(0, totals);
    }
    fitColumns();
    grid_->setUpdatesEnabled(true);
    return true;
}

void SuiviCumul::drillDownCell(int row, int column)
{
    // Only realised columns, the even ones from 2 to 8, list expenses. The entry is (8-column)/2;
    // for example, column 8 gives 0 (the newest month) and column 2 gives 3.
    if (row < 0 || row >= model_->rowCount() || column < 2 || column > 8 || column % 2 != 0)
        return; // a category name or a planned amount
    drillDown((8 - column) / 2, model_->rows()[std::size_t(row)][0]);
}

void SuiviCumul::drillDownTotal(int label)
{
    // Only the odd labels hold realised totals. For example, label 7 gives entry 3-3=0 (the newest
    // month) and label 1 gives entry 3.
    if (label < 1 || label > 7 || label % 2 == 0)
        return; // a planned total
    drillDown(3 - (label - 1) / 2, std::nullopt);
}

void SuiviCumul::drillDown(int entry, const std::optional<QString>& category)
{
    // A missing category asks for the month's expenses across all categories.
    const budget::ExpenseQuery query = drillDownQuery(session_.monthWindow[std::size_t(entry)], category);
    // The separator is captured by value, so the callback does not read the session when it
    // formats the statistics.
    const QChar separator = session_.decimalSeparator;
    try {
        const platform::BusyCursor busy;
        // Nothing found closes the results window, without a message.
        workspace_.openResults(query, [separator](const budget::SearchStatistics& statistics) {
            return platform::statisticsTexts(statistics, separator);
        });
    } catch (const std::exception& error) {
        if (!platform::toldByDamageNotice(error))
            informationMessage(QString::fromStdString(error.what()));
    }
}

FollowUpDisplay SuiviCumul::display() const
{
    FollowUpDisplay shown;
    for (std::size_t k = 0; k < 4; ++k) {
        shown.captions[k] = captions_[k]->text();
        shown.incomeTotals[k] = income_[k]->text();
    }
    for (std::size_t k = 0; k < 8; ++k)
        shown.expenseTotals[k] = totals_[k]->text();
    shown.rows = model_->rows();
    // The chart of the same months, from their totals as the labels show them.
    std::array<budget::MonthYear, 4> oldestFirst;
    std::array<MonthTotals, 4> totals;
    for (std::size_t k = 0; k < 4; ++k) {
        // The chart runs oldest first, which matches the labels' own left-to-right order. Label k
        // therefore pairs with monthWindow[3-k].
        oldestFirst[k] = session_.monthWindow[3 - k];
        const auto amount = [this](const QLabel* label) {
            // The label's last character is dropped before parsing. A text that still does not
            // parse counts as a zero amount, so a chart can always be drawn.
            return budget::Money::parse(label->text().chopped(1), session_.decimalSeparator).value_or(budget::Money());
        };
        totals[k] = {amount(totals_[2 * k]), amount(totals_[2 * k + 1]), amount(income_[k])};
    }
    shown.chart = followUpChartSvg(oldestFirst, totals, session_.decimalSeparator);
    return shown;
}

void SuiviCumul::showReport()
{
    const QString path = QDir(platform::applicationDirectory()).filePath(FollowUpReportName);
    QString error;
    bool written = false;
    {
        const platform::BusyCursor busy;
        written = writeFollowUpReport(path, display(), &error);
    }
    if (!written) {
        informationMessage(QStringLiteral("The follow-up report could not be written to %1: %2").arg(path, error));
        return;
    }
    // When this window is hidden, the main widget becomes the parent, the same as for messages.
    platform::openWrittenFile(isVisible() ? static_cast<QWidget*>(this) : workspace_.mainWidget(), path);
}

void SuiviCumul::informationMessage(const QString& text)
{
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : workspace_.mainWidget();
    platform::dialogs().information(owner, QStringLiteral("Information"), text);
}

void SuiviCumul::deactivated() { workspace_.refreshStatusTotals(); }

bool SuiviCumul::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int k = 0; k < 8; ++k) {
            // Any of the eight total labels is matched, and drillDownTotal then ignores the
            // planned ones. The double-click is consumed so the label does nothing else with it.
            if (watched == totals_[std::size_t(k)]) {
                platform::guarded(this, DrillDownFailure, [this, k] { drillDownTotal(k); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace planning

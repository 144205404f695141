/*
 * Drives the charts window. It has three pages: spending per category over a period, planned
 * against realised per month, and income against expenses per month, each a chart above a table.
 * Controls feed fillPage, which reads the current choices, keeps what it showed (range_, bars_,
 * monthlyShown_, monthlyCategory_, cashShown_) and hands the view to show. drillDown maps a table
 * row back through that kept state, so it stays valid only while it matches the last fill. Budget
 * change notices redraw every page through refresh, or set stale_ so the redraw waits until the
 * window is shown again.
 */
#include "charts/Charts.h"

#include "budget/Changes.h"
#include "platform/ChartView.h"
#include "platform/Guarded.h"
#include "platform/ReportFile.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/UserDialogs.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <stdexcept>

namespace charts {

namespace {

// What the charts show: a committed change of any of these redraws them.
constexpr budget::Changes ChartChanges = budget::Change::Expenses | budget::Change::Names |
                                         budget::Change::Planning | budget::Change::Snapshots |
                                         budget::Change::Income | budget::Change::WholeBudget;

// The months choice: the last twelve months (0) or a year.
constexpr int LastTwelve = 0;

// Signals are blocked while refilling, so the pages are not refilled once per added item. The
// previous choice is found again by its text; a choice that is gone falls back to the first item
// (findText's -1 becomes 0).
void refillKeepingChoice(QComboBox* box, const QList<std::pair<QString, QVariant>>& items)
{
    const QString chosen = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    for (const auto& [text, data] : items)
        box->addItem(text, data);
    box->setCurrentIndex(std::max(0, box->findText(chosen)));
}

} // namespace

// One date field served by the calendar pop-up, which follows the client
// as an object: it stops serving it once the field is gone.
class Charts::DateClient final : public QObject, public platform::CalendarClient {
public:
    // Parented to its field, the client is deleted with it, so its reference never outlives the
    // field.
    explicit DateClient(QDateEdit& field) : QObject(&field), field_(field) {}
    QDate calendarDate() const override { return field_.date(); }
    void setCalendarDate(QDate date) override { field_.setDate(date); }

private:
    QDateEdit& field_;
};

Charts::Charts(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("Charts"));
    setWindowTitle(ChartsTitle);
    buildControls();
    // The clients need the fields that buildControls creates.
    fromClient_ = new DateClient(*from_);
    toClient_ = new DateClient(*to_);
    // The dates are set before any handler is connected, so they trigger no fill; refresh then
    // fills every page once.
    const DateRange month = periodRange(Period::ThisMonth, platform::today());
    from_->setDate(month.from);
    to_->setDate(month.to);

    const platform::BusyCursor busy;
    refresh();

    const QString failure = ChartsFailure;
    platform::connectGuarded(period_, &QComboBox::currentIndexChanged, this, failure, [this] { periodChosen(); });
    for (QDateEdit* field : {from_, to_})
        platform::connectGuarded(field, &QDateEdit::dateChanged, this, failure, [this] {
            // With a preset period, a typed date switches the choice to Chosen. That index change
            // fills the page through periodChosen, which leaves Chosen dates alone, so the page is
            // filled only once.
            if (Period(period_->currentData().toInt()) != Period::Chosen)
                period_->setCurrentIndex(period_->findData(int(Period::Chosen))); // fills the page
            else
                fillPage(Spending);
        });
    connect(fromCalendar_, &QPushButton::clicked, this, [this] { workspace_.showCalendarFor(*fromClient_); });
    connect(toCalendar_, &QPushButton::clicked, this, [this] { workspace_.showCalendarFor(*toClient_); });
    for (QComboBox* box : {monthlyMonths_, category_})
        platform::connectGuarded(box, &QComboBox::currentIndexChanged, this, failure, [this] { fillPage(Monthly); });
    platform::connectGuarded(cashMonths_, &QComboBox::currentIndexChanged, this, failure, [this] { fillPage(Cash); });

    // A change of what the charts show redraws them now when they are seen,
    // else as they are shown again. A notice must not throw: a failure is
    // shown in place of the chart.
    connect(&session_.db.notices(), &budget::ChangeNotifier::changed, this, [this](budget::Changes changes) {
        // Changes that touch nothing the charts show are ignored.
        if (!(changes & ChartChanges))
            return;
        if (!isVisible()) {
            stale_ = true;
            return;
        }
        // Only the current page's chart shows the failure; the other pages keep what they last
        // showed.
        if (const std::optional<QString> reason = platform::failureOf([this] { refresh(); })) {
            platform::ChartContent content;
            content.emptyText = *reason;
            chart(currentPage())->setContent(content);
        }
    });
}

Charts::~Charts() = default;

int Charts::currentPage() const { return tabs_->currentIndex(); }

void Charts::refresh()
{
    // The choices are refilled before the pages, so each page reads the refreshed years and
    // categories.
    stale_ = false;
    fillChoices();
    for (int page : {Spending, Monthly, Cash})
        fillPage(page);
}

void Charts::fillChoices()
{
    // The value 0 for the last twelve months cannot clash with a year, because yearsWithEntries
    // keeps only years above zero.
    QList<std::pair<QString, QVariant>> months{{QStringLiteral("Last 12 months"), LastTwelve}};
    for (const int year : yearsWithEntries(session_.db, platform::today()))
        months.push_back({QString::number(year), year});
    refillKeepingChoice(monthlyMonths_, months);
    refillKeepingChoice(cashMonths_, months);
    QList<std::pair<QString, QVariant>> categories{{AllCategories, QVariant()}};
    for (const QString& name : categoryNames(session_.db))
        categories.push_back({name, name});
    refillKeepingChoice(category_, categories);
}

std::vector<budget::MonthYear> Charts::chosenMonths(QComboBox* box) const
{
    const int year = box->currentData().toInt();
    // Item data 0 means the last twelve months; any other value is a year.
    return year == LastTwelve ? lastTwelveMonths(platform::today()) : monthsOfYear(year);
}

std::optional<QString> Charts::chosenCategory() const
{
    const QVariant name = category_->currentData();
    return name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
}

void Charts::periodChosen()
{
    const Period period = Period(period_->currentData().toInt());
    if (period != Period::Chosen) {
        const DateRange range = periodRange(period, platform::today());
        // Blocking the fields' signals keeps their dateChanged handlers from filling the page
        // again as each date is set.
        const QSignalBlocker fromBlocker(from_), toBlocker(to_);
        from_->setDate(range.from);
        to_->setDate(range.to);
    }
    fillPage(Spending);
}

void Charts::fillPage(int page)
{
    const QChar separator = session_.decimalSeparator;
    switch (page) {
    case Spending: {
        const Period period = Period(period_->currentData().toInt());
        // The range and the bars are kept for drillDown. A backwards chosen range is swapped here.
        range_ = periodRange(period, platform::today(), {from_->date(), to_->date()});
        bars_ = topCategories(spendingByCategory(session_.db, range_));
        show(page, spendingView(bars_, separator));
        break;
    }
    case Monthly:
        monthlyShown_ = chosenMonths(monthlyMonths_);
        monthlyCategory_ = chosenCategory();
        show(page, plannedView(plannedAgainstRealised(session_.db, monthlyShown_, monthlyCategory_), separator));
        break;
    case Cash:
        cashShown_ = chosenMonths(cashMonths_);
        show(page, cashView(incomeAgainstExpenses(session_.db, cashShown_), separator));
        break;
    default:
        break;
    }
}

void Charts::show(int page, const ViewContent& view)
{
    PageControls& controls = pages_[std::size_t(page)];
    controls.chart->setContent(view.chart);
    // The selected row survives a redraw, clamped to the new row count. With no selection, the row
    // -1 becomes 0.
    const int current = std::max(0, controls.table->currentIndex().row());
    controls.model->clear();
    controls.model->setHorizontalHeaderLabels(view.table.headers);
    for (const QStringList& texts : view.table.rows) {
        QList<QStandardItem*> items;
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QStandardItem(texts[column]);
            item->setEditable(false);
            // The first column holds labels; the rest hold amounts and are right-aligned.
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        controls.model->appendRow(items);
    }
    controls.table->resizeColumnsToContents();
    if (controls.model->rowCount() > 0)
        controls.table->setCurrentIndex(controls.model->index(std::min(current, controls.model->rowCount() - 1), 0));
}

void Charts::drillDown(int page, int group)
{
    budget::ExpenseQuery query;
    // Rows of the spending table are the bars in order. The row just after them is the total row
    // that spendingView appends. Any other row opens nothing.
    if (page == Spending && group >= 0 && group < int(bars_.size()))
        query = expensesOf(range_, bars_[std::size_t(group)].categories, bars_[std::size_t(group)].withoutCategory);
    else if (page == Spending && group == int(bars_.size()))
        query = expensesOf(range_, QStringList()); // the total: every expense of the period
    else if (page == Monthly && group >= 0 && group < int(monthlyShown_.size()))
        query = expensesOf(monthlyShown_[std::size_t(group)], monthlyCategory_);
    else if (page == Cash && group >= 0 && group < int(cashShown_.size()))
        query = expensesOf(cashShown_[std::size_t(group)], std::nullopt);
    else
        return;
    const QChar separator = session_.decimalSeparator;
    const platform::BusyCursor busy;
    // Nothing found closes the results window, without a message.
    workspace_.openResults(query, [separator](const budget::SearchStatistics& statistics) {
        return platform::statisticsTexts(statistics, separator);
    });
}

void Charts::savePicture()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save the chart as a picture");
    request.filter = QStringLiteral("PNG picture (*.png)");
    request.directory = platform::applicationDirectory();
    request.defaultSuffix = QStringLiteral("png");
    // An empty path means the dialog was cancelled.
    QString path = platform::dialogs().saveFile(this, request);
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    const QImage image = chart(currentPage())->picture();
    platform::ReportFile file(path);
    // The picture is written through the file's open, save and commit steps. A failure at any step
    // throws with the file's error text.
    if (!file.open() || !image.save(&file.device(), "PNG") || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

void Charts::copyPicture() { QGuiApplication::clipboard()->setImage(chart(currentPage())->picture()); }

void Charts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A redraw that waited while the window was hidden happens now, with any failure reported
    // instead of thrown.
    if (stale_)
        platform::guarded(this, ChartsFailure, [this] { refresh(); });
}

bool Charts::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter on a page's table with a current row opens the expenses behind that row and
    // consumes the key. Every other event goes on to QWidget.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (int page : {Spending, Monthly, Cash}) {
                QTableView* grid = table(page);
                if (watched == grid && grid->currentIndex().isValid()) {
                    const int row = grid->currentIndex().row();
                    platform::guarded(this, DrillDownFailure, [&] { drillDown(page, row); });
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace charts

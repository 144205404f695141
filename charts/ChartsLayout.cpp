/*
 * Builds the charts window's controls: a tab widget whose three pages each hold a row of choices
 * above a vertical splitter with a chart and its read-only table, and a right-aligned row of save
 * and copy buttons under the tabs. Each buildXPage creates its page and that page's vertical
 * layout, adds the choice row, then calls buildPage, which fills pages_ at the page's index and
 * appends the splitter to that layout. The pages are added to the tabs in the same order as the
 * Page values, so a tab's index is also its index in pages_. Chart clicks and table double-clicks
 * both go to drillDown with the page index and a number, so group N and row N open the same list.
 */
#include "charts/Charts.h"

#include "platform/ChartView.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Pictures.h"
#include "platform/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace charts {

namespace {

// The '&' marks each tab's shortcut letter; buildPage strips it with withoutShortcutMarkers before
// putting the title into the table's accessible name.
const QString SpendingTitle = QStringLiteral("&Spending by category");
const QString MonthlyTitle = QStringLiteral("&Month by month");
const QString CashTitle = QStringLiteral("&Income and expenses");

QLabel* caption(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The label must already exist, since nameByLabel is given both the label and the new box.
platform::NamedComboBox* choice(QWidget* parent, const QString& name, QLabel* label)
{
    auto* box = new platform::NamedComboBox(parent);
    box->setObjectName(name);
    platform::nameByLabel(label, box);
    return box;
}

// The program's date pattern in Qt's letters: "YYYY-MM-DD" is "yyyy-MM-dd".
QString qtDatePattern(QString pattern)
{
    // The pattern is taken by value and edited in place. "DD" is replaced before the single 'D',
    // so both a two-letter and a one-letter day convert, and "MM" is left alone because Qt already
    // reads it as the month; for example "D.MM.YYYY" becomes "d.MM.yyyy".
    return pattern.replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"))
        .replace(QStringLiteral("DD"), QStringLiteral("dd"))
        .replace(QLatin1Char('D'), QLatin1Char('d'));
}

} // namespace

void Charts::buildControls()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Tabs"));
    // The order of these three calls sets tab indices 0, 1 and 2, which match Spending, Monthly
    // and Cash.
    tabs_->addTab(buildSpendingPage(), SpendingTitle);
    tabs_->addTab(buildMonthlyPage(), MonthlyTitle);
    tabs_->addTab(buildCashPage(), CashTitle);

    save_ = new QPushButton(QStringLiteral("Save as PNG…"), this);
    save_->setObjectName(QStringLiteral("SavePicture"));
    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    copy_->setObjectName(QStringLiteral("CopyPicture"));
    copy_->setToolTip(QStringLiteral("Copy the chart to the clipboard"));
    // Each button's action runs under connectGuarded, which is given the text for that action's
    // failure.
    platform::connectGuarded(save_, &QPushButton::clicked, this, QStringLiteral("The chart could not be saved."),
                             [this] { savePicture(); });
    platform::connectGuarded(copy_, &QPushButton::clicked, this, QStringLiteral("The chart could not be copied."),
                             [this] { copyPicture(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(copy_);
    auto* layout = new QVBoxLayout(this);
    // The tabs take all the extra height; the leading stretch in the buttons row pushes both
    // buttons to the right.
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

// The page must already have a QVBoxLayout, because the splitter is added to it through a
// static_cast at the end. Index must be 0, 1 or 2, since it selects the PageControls in pages_
// that this fills.
void Charts::buildPage(QWidget* page, int index, const QString& name, const QString& title)
{
    PageControls& controls = pages_[std::size_t(index)];
    controls.chart = new platform::ChartView(page);
    controls.chart->setObjectName(name + QStringLiteral("Chart"));
    controls.chart->setAccessibleName(QStringLiteral("Chart; its amounts are in the table under it"));
    // The model is a child of the page, so it is destroyed with the page's widgets.
    controls.model = new QStandardItemModel(page);
    // A screen reader tells the three tables apart by their pages' titles.
    controls.table = platform::makeReadOnlyGrid(
        page, name + QStringLiteral("Table"),
        QStringLiteral("Amounts drawn: %1").arg(platform::withoutShortcutMarkers(title)), controls.model);
    controls.table->verticalHeader()->hide();
    controls.table->horizontalHeader()->setStretchLastSection(true);
    // Charts::eventFilter receives this table's events, which is how a key on a row can reach
    // drillDown.
    controls.table->installEventFilter(this);
    // Room for six rows under the headers, whatever the font, a scroll bar
    // across them included.
    controls.table->setMinimumHeight(controls.table->horizontalHeader()->sizeHint().height() +
                                     6 * controls.table->verticalHeader()->defaultSectionSize() +
                                     2 * controls.table->frameWidth() +
                                     controls.table->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The page index is captured by value, so each page's chart and table report drill-downs for
    // their own view, and failures go through guarded with DrillDownFailure.
    connect(controls.chart, &platform::ChartView::groupClicked, this, [this, index](int group) {
        platform::guarded(this, DrillDownFailure, [&] { drillDown(index, group); });
    });
    connect(controls.table, &QTableView::doubleClicked, this, [this, index](const QModelIndex& row) {
        // The row number is passed as the group number, so the table's rows must stay in the same
        // order as the chart's groups.
        platform::guarded(this, DrillDownFailure, [&] { drillDown(index, row.row()); });
    });

    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(name + QStringLiteral("Splitter"));
    splitter->addWidget(controls.chart);
    splitter->addWidget(controls.table);
    // Extra height is split three parts to the chart and one part to the table. Because the
    // children cannot collapse, the table keeps the minimum height set above.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(splitter, 1);
}

QWidget* Charts::buildSpendingPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SpendingPage"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* periodLabel = caption(page, QStringLiteral("PeriodLabel"), QStringLiteral("&Period:"));
    period_ = choice(page, QStringLiteral("Period"), periodLabel);
    // Each item stores its Period value as int data beside its visible text.
    period_->addItem(QStringLiteral("This month"), int(Period::ThisMonth));
    period_->addItem(QStringLiteral("Last month"), int(Period::LastMonth));
    period_->addItem(QStringLiteral("This year"), int(Period::ThisYear));
    period_->addItem(QStringLiteral("Last 12 months"), int(Period::LastTwelveMonths));
    period_->addItem(QStringLiteral("Chosen dates"), int(Period::Chosen));
    row->addWidget(periodLabel);
    row->addWidget(period_);

    // Converted once, then captured by reference by dateField for both date edits.
    const QString pattern = qtDatePattern(session_.dateFormat);
    // Adds the label, the date edit and its calendar button to the row in that order, stores the
    // button through the `calendar` reference (which fills fromCalendar_ and toCalendar_), and
    // returns the edit.
    const auto dateField = [&](const QString& name, const QString& label, QPushButton*& calendar) {
        auto* labelWidget = caption(page, name + QStringLiteral("Label"), label);
        auto* edit = new QDateEdit(page);
        edit->setObjectName(name);
        edit->setDisplayFormat(pattern);
        platform::nameByLabel(labelWidget, edit);
        calendar = platform::pictureButton(page, name + QStringLiteral("Calendar"),
                                           QStringLiteral("Choose the date with the calendar"),
                                           platform::Picture::Calendar);
        row->addWidget(labelWidget);
        row->addWidget(edit);
        row->addWidget(calendar);
        return edit;
    };
    from_ = dateField(QStringLiteral("From"), QStringLiteral("&From:"), fromCalendar_);
    to_ = dateField(QStringLiteral("To"), QStringLiteral("&To:"), toCalendar_);
    row->addStretch();
    layout->addLayout(row);
    // Called after the choice row is added, so the choices sit above the splitter.
    buildPage(page, Spending, QStringLiteral("Spending"), SpendingTitle);
    return page;
}

QWidget* Charts::buildMonthlyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MonthlyPage"));
    // Created here because buildPage reaches this layout through page->layout().
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* monthsLabel = caption(page, QStringLiteral("MonthlyMonthsLabel"), QStringLiteral("M&onths:"));
    monthlyMonths_ = choice(page, QStringLiteral("MonthlyMonths"), monthsLabel);
    auto* categoryLabel = caption(page, QStringLiteral("CategoryLabel"), QStringLiteral("&Category:"));
    category_ = choice(page, QStringLiteral("Category"), categoryLabel);
    row->addWidget(monthsLabel);
    row->addWidget(monthlyMonths_);
    row->addWidget(categoryLabel);
    row->addWidget(category_);
    row->addStretch();
    layout->addLayout(row);
    buildPage(page, Monthly, QStringLiteral("Monthly"), MonthlyTitle);
    return page;
}

QWidget* Charts::buildCashPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("CashPage"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* monthsLabel = caption(page, QStringLiteral("CashMonthsLabel"), QStringLiteral("Mo&nths:"));
    cashMonths_ = choice(page, QStringLiteral("CashMonths"), monthsLabel);
    row->addWidget(monthsLabel);
    row->addWidget(cashMonths_);
    row->addStretch();
    layout->addLayout(row);
    buildPage(page, Cash, QStringLiteral("Cash"), CashTitle);
    return page;
}

} // namespace charts

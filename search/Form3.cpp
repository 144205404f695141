/*
 * Shows the expenses a query finds in a read-only grid backed by a ResultsModel of row ids.
 * openResults runs the search window's query, keeps it with its statistics, and swaps the search
 * window for this one; it must run before sortByColumn, which reruns the kept query in a column's
 * order. FormatResultColumns sizes and hides the columns after each load. The event filter turns
 * Delete into an erasure and a right-click into the "Tableau" menu, while activation shows that
 * menu and disables "Exporter".
 */
#include "search/Form3.h"

#include "budget/Dates.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/Twips.h"
#include "search/Install.h"
#include "search/ResultsModel.h"
#include "search/SearchLogic.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace search {

Form3::Form3(platform::Workspace& workspace, platform::Session& session, QWidget* parent)
    : QWidget(parent), workspace_(workspace), session_(session)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Search results"));
    // A title bar with no minimise button and no window menu.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    // The model and the grid are children of this window, which owns them.
    model_ = new ResultsModel(session_, this);
    grid_ = platform::makeReadOnlyGrid(this, QStringLiteral("DBGrid1"), QStringLiteral("Found expenses"), model_);
    // Fixed rows: the grid never measures a million of them.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // Headings two lines high.
    grid_->horizontalHeader()->setMinimumHeight(2 * grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    platform::connectGuarded(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                             QStringLiteral("The results could not be sorted."),
                             [this](int column) { sortByColumn(column); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

// When nothing is found, the results window is closed and false is returned. The query, statistics
// and rows kept from an earlier search then stay as they were.
bool Form3::openResults(const budget::ExpenseQuery& query, const platform::StatisticsWriter& statistics)
{
    budget::SearchResult result = budget::runExpenseSearch(session_.db, query);
    if (result.rowids.empty()) {
        workspace_.closeWindow(ResultsWindow);
        return false;
    }
    query_ = query;
    found_ = result.statistics;
    writeStatistics_ = statistics;
    // statistics_ holds the writer's output for these results, and writeStatistics_ keeps the
    // writer itself.
    statistics_ = statistics(result.statistics);
    model_->setRows(std::move(result.rowids));
    FormatResultColumns();
    workspace_.hideWindow(SearchWindow);
    workspace_.showWindow(ResultsWindow);
    grid_->setCurrentIndex(model_->index(0, 0));
    focusGrid();
    return true;
}

// Out-of-range columns are ignored. The sort is always ascending, in the column's order. query_
// changes only after the search succeeds; on failure the old rows stay, and the columns are
// formatted again in either case.
void Form3::sortByColumn(int column)
{
    if (column < 0 || column >= int(resultColumns().size()))
        return;
    try {
        const platform::BusyCursor busy;
        budget::ExpenseQuery sorted = query_;
        sorted.order = resultColumns()[std::size_t(column)].order;
        sorted.ascending = true;
        budget::SearchResult result = budget::runExpenseSearch(session_.db, sorted);
        query_ = sorted;
        model_->setRows(std::move(result.rowids));
        grid_->setCurrentIndex(model_->index(0, 0));
    } catch (const std::exception&) {
        // The rows stay as they were.
    }
    FormatResultColumns();
}

// The width the style gives a grid cell showing this text in the grid's font, plus 1 pixel when
// grid lines are drawn.
int Form3::cellWidth(const QString& text) const
{
    QStyleOptionViewItem option;
    option.initFrom(grid_->viewport());
    option.font = grid_->font();
    option.fontMetrics = grid_->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const int gridLine = grid_->showGrid() ? 1 : 0;
    return grid_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), grid_).width() + gridLine;
}

// Column 1 holds dates and column 2 amounts. Every other column gets 0, so its twips width alone
// counts.
int Form3::widestValueWidth(int column) const
{
    QStringList widest;
    // Day 28 of each month in 2000 gives a two-digit day and every month name or number in the
    // session's date format.
    if (column == 1) {
        // The dates of every month, with two-digit days, in the date format.
        for (int month = 1; month <= 12; ++month)
            widest << budget::formatDate(QDate(2000, month, 28), session_.dateFormat);
    } else if (column == 2) {
        // The largest amount the program takes, in every digit.
        for (char digit = '0'; digit <= '9'; ++digit)
            widest << QString(6, QChar(digit)) + session_.decimalSeparator + QString(2, QChar(digit)) + QChar('$');
    }
    int width = 0;
    for (const QString& text : widest)
        width = std::max(width, cellWidth(text));
    return width;
}

// Only columns with a positive twips width are resized, to whichever is larger of that width and
// the widest value. Every column is shown or hidden by the session's column flag that its shown
// member points to.
void Form3::FormatResultColumns()
{
    QHeaderView* header = grid_->horizontalHeader();
    for (int column = 0; column < int(resultColumns().size()); ++column) {
        const ResultColumn& result = resultColumns()[std::size_t(column)];
        // The widths in twips are minimums: the dates and amounts always show whole.
        if (result.widthTwips > 0)
            header->resizeSection(column,
                                  std::max(platform::twipsToPixels(result.widthTwips), widestValueWidth(column)));
        grid_->setColumnHidden(column, !(session_.columns.*result.shown));
    }
}

void Form3::activated()
{
    // Inside a subwindow, the results are always shown maximised.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->showMaximized();
    workspace_.showStatistics(statistics_);
    workspace_.setMenuVisible(QStringLiteral("Tableau"), true);
    workspace_.setMenuEnabled(QStringLiteral("Exporter"), false);
}

void Form3::deactivated()
{
    workspace_.setMenuVisible(QStringLiteral("Tableau"), false);
    workspace_.setMenuEnabled(QStringLiteral("Exporter"), true);
    workspace_.refreshStatusTotals();
}

// The "Tableau" menu is hidden on close as well as when the window is deactivated.
void Form3::closeEvent(QCloseEvent* event)
{
    workspace_.setMenuVisible(QStringLiteral("Tableau"), false);
    QWidget::closeEvent(event);
}

bool Form3::eventFilter(QObject* watched, QEvent* event)
{
    // Delete acts on release and ignores auto-repeat, so one press erases at most one expense.
    if (watched == grid_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            platform::guarded(this, QStringLiteral("The erasure of the expense could not be completed."),
                              [this] { EraseActiveExpense(); });
            return true;
        }
    }
    // A right-click first moves the current cell to the cell under the mouse, if there is one, so
    // the menu acts on that row. The menu opens at the click's screen position.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex under = grid_->indexAt(mouse->position().toPoint());
            if (under.isValid())
                grid_->setCurrentIndex(under);
            workspace_.popUpMenu(QStringLiteral("Tableau"), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// -1 when the grid has no current cell.
int Form3::activeRow() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void Form3::focusGrid() { grid_->setFocus(); }

} // namespace search

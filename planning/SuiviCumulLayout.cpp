/*
 * Builds the follow-up window's controls and keeps their widths aligned. buildControls creates and
 * connects every widget once and places them in one grid layout, where grid columns 1 to 8 carry
 * the amount columns of the table view. Above them are the month captions and headers, and below
 * them the totals and income labels. fitColumns then gives each table column and the labels above
 * and below it one common width, so the labels line up with the table's cells.
 */
#include "planning/SuiviCumul.h"

#include "planning/FollowUpModel.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace planning {

namespace {

// The least widths of the grid's columns, in twips.
constexpr int CategoryTwips = 2500;
constexpr int AmountTwips = 925;
// The table's fixed height shows this many rows, and the vertical scroll bar reaches the rest.
constexpr int VisibleRows = 10;
// The scroll bar's range: a hundred steps back.
constexpr int StepsBack = 100;

QLabel* label(QWidget* parent, const QString& name, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // labels show names and texts from the budget
    l->setObjectName(name);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

QLabel* boxed(QWidget* parent, const QString& name, const QString& text, Qt::Alignment alignment)
{
    QLabel* l = label(parent, name, text, alignment);
    l->setFrameShape(QFrame::Box);
    l->setMargin(2);
    return l;
}

} // namespace

void SuiviCumul::buildControls()
{
    title_ = label(this, QStringLiteral("Label5"), FollowUpTitle, Qt::AlignHCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    title_->setFont(titleFont);

    auto* moveCaption = label(this, QStringLiteral("Label10"), QStringLiteral("Move between months : "));
    QFont small = moveCaption->font();
    // The caption is one point smaller than the default font, but never under 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    moveCaption->setFont(small);
    // How many months back the window is runs from 0 at the right end to
    // 100 at the left end; the bar's own values run the usual way, so that
    // its arrows move its slider the way they point.
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("HScroll1"));
    scroll_->setRange(0, StepsBack);
    scroll_->setSingleStep(1);
    scroll_->setPageStep(1);
    // The bar starts at its maximum, which means 0 months back.
    scroll_->setValue(StepsBack);
    // A drag reports where it ends, as one step.
    scroll_->setTracking(false);
    scroll_->setAccessibleName(QStringLiteral("Move between months"));
    scroll_->setMinimumWidth(platform::twipsToPixels(3000));
    moveCaption->setBuddy(scroll_);
    // For example, a value of 98 asks for 2 months back. A failure inside the step is reported
    // through the guard with StepFailure.
    platform::connectGuarded(scroll_, &QScrollBar::valueChanged, this, StepFailure,
                             [this](int value) { moveTo(StepsBack - value); });

    QFont bold = font();
    bold.setBold(true);
    categories_ = boxed(this, QStringLiteral("Label1"), QStringLiteral("Categories"), Qt::AlignHCenter);
    categories_->setFont(bold);
    for (int k = 0; k < 4; ++k) {
        captions_[std::size_t(k)] = boxed(this, QStringLiteral("Label3_%1").arg(k), QString(), Qt::AlignHCenter);
        captions_[std::size_t(k)]->setFont(bold);
    }
    for (int k = 0; k < 8; ++k)
        headers_[std::size_t(k)] =
            boxed(this, QStringLiteral("Label2_%1").arg(k),
                  k % 2 == 0 ? QStringLiteral("Planned") : QStringLiteral("Realised"), Qt::AlignHCenter);

    grid_ = platform::makeReadOnlyGrid(this, QStringLiteral("Grid1"),
                                       QStringLiteral("Planned and realised amounts of every category"), model_,
                                       QAbstractItemView::SelectItems);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits ten default rows plus the frame on both sides; the fixed vertical section
    // size keeps rows from changing it.
    grid_->setFixedHeight(VisibleRows * grid_->verticalHeader()->defaultSectionSize() + 2 * grid_->frameWidth());
    grid_->setMouseTracking(true);
    grid_->viewport()->setMouseTracking(true);
    platform::connectGuarded(grid_, &QTableView::doubleClicked, this, DrillDownFailure,
                             [this](const QModelIndex& index) { drillDownCell(index.row(), index.column()); });

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    expensesCaption_ = label(this, QStringLiteral("Label7"), QStringLiteral("Expenses totals :"), Qt::AlignRight);
    expensesCaption_->setFont(arial);
    incomeCaption_ = label(this, QStringLiteral("Label8"), QStringLiteral("Income totals :"), Qt::AlignRight);
    incomeCaption_->setFont(arial);
    for (int k = 0; k < 8; ++k) {
        QLabel* total = boxed(this, QStringLiteral("Label4_%1").arg(k), QString(), Qt::AlignRight);
        // Only the realised totals, the odd labels, get the tooltip and the event filter that
        // catches their double-click.
        if (k % 2 == 1) {
            total->setToolTip(QStringLiteral("Double-click to see corresponding expenses"));
            total->installEventFilter(this);
        }
        // "month n" counts from the oldest month on the left; for example, labels 0 and 1 are
        // month 1.
        platform::nameValue(total, QStringLiteral("%1 total, month %2")
                                       .arg(k % 2 == 0 ? QStringLiteral("Planned") : QStringLiteral("Realised"))
                                       .arg(k / 2 + 1));
        totals_[std::size_t(k)] = total;
    }
    for (int k = 0; k < 4; ++k) {
        // Income labels sit in layout columns 2, 4, 6 and 8, under the realised columns, and
        // fitColumns widens them together with those columns.
        income_[std::size_t(k)] = boxed(this, QStringLiteral("Label9_%1").arg(k), QString(), Qt::AlignRight);
        platform::nameValue(income_[std::size_t(k)], QStringLiteral("Income total, month %1").arg(k + 1));
    }

    report_ = new QPushButton(this);
    report_->setObjectName(QStringLiteral("Command2"));
    report_->setIcon(platform::picture(platform::Picture::Search));
    report_->setIconSize(QSize(24, 24));
    report_->setToolTip(QStringLiteral("Show the follow-up in HTML format"));
    report_->setAccessibleName(report_->toolTip());
    report_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(report_, &QPushButton::clicked, this, &SuiviCumul::showReport);

    // The table of the months: labels above and under the grid's columns.
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(0);
    table->setVerticalSpacing(0);
    table->addWidget(categories_, 0, 0, 2, 1);
    for (int k = 0; k < 4; ++k)
        table->addWidget(captions_[std::size_t(k)], 0, 1 + 2 * k, 1, 2);
    for (int k = 0; k < 8; ++k)
        table->addWidget(headers_[std::size_t(k)], 1, 1 + k);
    // The table view spans all ten layout columns, and column 9 is reserved as room for its
    // vertical scroll bar.
    table->addWidget(grid_, 2, 0, 1, 10, Qt::AlignLeft);
    table->addWidget(expensesCaption_, 3, 0);
    for (int k = 0; k < 8; ++k)
        table->addWidget(totals_[std::size_t(k)], 3, 1 + k);
    table->addWidget(incomeCaption_, 4, 0);
    for (int k = 0; k < 4; ++k)
        table->addWidget(income_[std::size_t(k)], 4, 2 + 2 * k);
    table->setColumnMinimumWidth(9, grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth());

    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(moveCaption);
    moveRow->addWidget(scroll_);
    moveRow->addStretch(1);
    moveRow->addWidget(report_);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Picture1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* note = label(bar, QStringLiteral("Label3_4"),
                       QStringLiteral("Double-click the realised values in the grid and in the totals boxes to "
                                      "activate a search for corresponding expenses"));
    note->setWordWrap(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(note);

    auto* layout = new QVBoxLayout(this);
    // The window's size follows its contents, so fitColumns can grow it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title_);
    layout->addLayout(moveRow);
    layout->addLayout(table);
    layout->addSpacing(4);
    layout->addWidget(bar);

    setTabOrder(scroll_, report_);
    setTabOrder(report_, grid_);
}

void SuiviCumul::fitColumns()
{
    // Each width starts from a fixed minimum and grows to the widest text in its column, whether
    // in a label or a cell.
    const QFontMetrics cellMetrics(grid_->font());
    const int padding = 12;
    std::array<int, FollowUpModel::ColumnCount> widths{};
    widths[0] = std::max({platform::twipsToPixels(CategoryTwips), categories_->sizeHint().width(),
                          expensesCaption_->sizeHint().width(), incomeCaption_->sizeHint().width()});
    for (int c = 1; c < FollowUpModel::ColumnCount; ++c) {
        const std::size_t k = std::size_t(c - 1);
        widths[std::size_t(c)] = std::max({platform::twipsToPixels(AmountTwips), headers_[k]->sizeHint().width(),
                                           totals_[k]->sizeHint().width()});
        // Even columns are realised columns. Column c also covers income label c/2-1; for example,
        // column 2 covers label 0 and column 8 covers label 3.
        if (c % 2 == 0)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], income_[std::size_t(c / 2 - 1)]->sizeHint().width());
    }
    for (const FollowUpModel::Row& row : model_->rows())
        for (int c = 0; c < FollowUpModel::ColumnCount; ++c)
            widths[std::size_t(c)] =
                std::max(widths[std::size_t(c)], cellMetrics.horizontalAdvance(row[std::size_t(c)]) + padding);
    // A month's caption spans its two columns.
    for (int k = 0; k < 4; ++k) {
        const std::size_t planned = std::size_t(1 + 2 * k);
        const int missing = captions_[std::size_t(k)]->sizeHint().width() - widths[planned] - widths[planned + 1];
        if (missing > 0) {
            // The shortfall is split between the two columns, each half rounded up. For example,
            // if the caption lacks 5 pixels, each column gains 3.
            widths[planned] += (missing + 1) / 2;
            widths[planned + 1] += (missing + 1) / 2;
        }
    }

    categories_->setFixedWidth(widths[0]);
    expensesCaption_->setFixedWidth(widths[0]);
    incomeCaption_->setFixedWidth(widths[0]);
    int gridWidth = 0;
    for (int c = 0; c < FollowUpModel::ColumnCount; ++c) {
        grid_->setColumnWidth(c, widths[std::size_t(c)]);
        gridWidth += widths[std::size_t(c)];
        if (c == 0)
            continue;
        const std::size_t k = std::size_t(c - 1);
        headers_[k]->setFixedWidth(widths[std::size_t(c)]);
        totals_[k]->setFixedWidth(widths[std::size_t(c)]);
        if (c % 2 == 0)
            income_[std::size_t(c / 2 - 1)]->setFixedWidth(widths[std::size_t(c)]);
        else
            captions_[std::size_t(c / 2)]->setFixedWidth(widths[std::size_t(c)] + widths[std::size_t(c + 1)]);
    }
    // The table view's width is the sum of its columns plus its scroll bar and frames, and it
    // matches the room that layout column 9 leaves.
    grid_->setFixedWidth(gridWidth + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth());
    // Wider texts widen the window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && isVisible()) {
        adjustSize();
        frame->adjustSize();
    }
}

} // namespace planning

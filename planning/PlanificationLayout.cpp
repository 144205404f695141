/*
 * Builds the manual monthly-planning window in buildControls: a title, the read-only grid over
 * model_, the totals line under the two amount columns, the entry frame with the category, both
 * amounts, both messages and the save button, and a note bar, stacked in a fixed-size vertical
 * layout. Each column's width is the larger of its twips minimum and what its caption words and
 * amounts need, and the grid's minimum width is refitted whenever a column changes width. model_
 * must already exist when buildControls runs, because the grid is built on it and the captions are
 * read from it.
 */
#include "planning/Planification.h"

#include "planning/PlanningControls.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "planning/PlanningModel.h"
#include "platform/AmountEdit.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace planning {

namespace {

// Column widths of the grid, in twips: the least each column gets.
constexpr int ColumnTwips[PlanningModel::ColumnCount] = {2500, 1300, 1000, 2600, 2600};
// The grid's minimum height leaves room for this many rows under its header.
constexpr int VisibleRows = 8;
// Each message box takes at most this many characters typed or pasted; MessageEdit cuts what goes
// past it.
constexpr int MessageLength = 255;

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // labels show names and texts from the budget
    l->setObjectName(name);
    return l;
}

platform::AmountEdit* amountBox(QWidget* parent, const QString& name)
{
    auto* box = new platform::AmountEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    // Wide enough for "9999999.99" plus 16 pixels of margin; the fixed size policy keeps the grid
    // layout from stretching the box.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("9999999.99")) + 16);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

MessageEdit* messageBox(QWidget* parent, const QString& name)
{
    auto* box = new MessageEdit(MessageLength, parent);
    box->setObjectName(name);
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 40);
    // Four lines, and room for the scroll bar's arrows and slider.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The larger of four text lines plus 8 pixels and twice the scroll bar's minimum height, plus
    // the frame at top and bottom. Example: a line spacing of 16 gives 72; a scroll bar hint of 20
    // gives 40; 72 wins, and a frame of 1 makes 74.
    box->setFixedHeight(std::max(box->fontMetrics().lineSpacing() * 4 + 8,
                                 2 * box->verticalScrollBar()->minimumSizeHint().height()) +
                        2 * box->frameWidth());
    return box;
}

// The grid's width: its columns, the scroll bar and the frame.
void fitGridWidth(QTableView& grid)
{
    // The header's length is the sum of its section sizes, so this has to run after the sections
    // are sized; it also runs again on every sectionResized.
    grid.setMinimumWidth(grid.horizontalHeader()->length() + grid.verticalScrollBar()->sizeHint().width() +
                         2 * grid.frameWidth());
}

} // namespace

void Planification::buildControls()
{
    title_ = label(this, QStringLiteral("Label1"), QStringLiteral("Manual monthly-planning"));
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    title_->setFont(titleFont);

    // The grid.
    grid_ = platform::makeReadOnlyGrid(this, QStringLiteral("DBGrid1"),
                                       QStringLiteral("Monthly-planning of every category"), model_);
    // The vertical bar is always shown, so the width fitGridWidth counts for it is right whether
    // or not the rows overflow.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setMouseTracking(true);
    grid_->viewport()->setMouseTracking(true);
    QHeaderView* header = grid_->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    const QFontMetrics headerMetrics(header->font());
    // An amount column shows the largest amount a box takes, and a total of a few of them.
    const int amountWidth = grid_->fontMetrics().horizontalAdvance(QStringLiteral("99999999.99$")) + 12;
    for (int column = 0; column < PlanningModel::ColumnCount; ++column) {
        // Each word of a caption fits on its line.
        int widest = 0;
        // The caption is split at blanks and its widest word plus 16 pixels kept, so with word
        // wrap a caption breaks only between words.
        for (const QString& word : model_->headerData(column, Qt::Horizontal).toString().split(QLatin1Char(' ')))
            widest = std::max(widest, headerMetrics.horizontalAdvance(word) + 16);
        // Only the two amount columns also take the amount width.
        if (column == PlanningModel::WarningAmount || column == PlanningModel::ExceededAmount)
            widest = std::max(widest, amountWidth);
        // The twips minimum gives way when a caption word or an amount needs more.
        header->resizeSection(column, std::max(platform::twipsToPixels(ColumnTwips[column]), widest));
    }
    // Two lines of caption.
    header->setMinimumHeight(2 * headerMetrics.lineSpacing() + 12);
    // Header, VisibleRows rows at the vertical header's default section size, and the frame at
    // both sides.
    grid_->setMinimumHeight(header->minimumHeight() + VisibleRows * grid_->verticalHeader()->defaultSectionSize() +
                            2 * grid_->frameWidth());
    // After the loop, so the width counts the final section sizes.
    fitGridWidth(*grid_);

    // The totals under the amount columns.
    auto* caption = label(this, QStringLiteral("Label7"), QStringLiteral("Totals :"));
    QFont captionFont = caption->font();
    captionFont.setPointSize(12);
    captionFont.setBold(true);
    caption->setFont(captionFont);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* sums[2];
    for (int i = 0; i < 2; ++i) {
        sums[i] = label(this, QStringLiteral("Label4_%1").arg(i), QString());
        sums[i]->setFrameShape(QFrame::Box);
        sums[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sums[i]->setMargin(2);
    }
    platform::nameValue(sums[0], QStringLiteral("Total of the warning amounts"));
    platform::nameValue(sums[1], QStringLiteral("Total of the exceeded amounts"));
    // ColumnTotals takes the caption and both sums as its children and places them under
    // WarningAmount and the column after it.
    totals_ = new ColumnTotals(*grid_, caption, sums[0], sums[1], PlanningModel::WarningAmount, this);
    totals_->setObjectName(QStringLiteral("Totals"));
    // A column widened by the user, or by ColumnTotals for a long total, raises the grid's minimum
    // width, and with the fixed-size layout the window grows with it.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitGridWidth(*grid_); });

    // The entry frame.
    auto* frame = new QGroupBox(QStringLiteral("Monthly-planning data entry"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* categoryLabel = label(frame, QStringLiteral("Label2_0"), QStringLiteral("Category :"));
    category_ = new QLineEdit(frame);
    category_->setObjectName(QStringLiteral("Text5"));
    // The category is shown, not edited: the row being edited is chosen in the grid.
    category_->setEnabled(false);
    category_->setMinimumWidth(category_->fontMetrics().averageCharWidth() * 30);
    auto* warningLabel = label(frame, QStringLiteral("Label2_1"), QStringLiteral("Warning amount : "));
    warning_ = amountBox(frame, QStringLiteral("Text1"));
    auto* exceededLabel = label(frame, QStringLiteral("Label2_2"), QStringLiteral("Exceeded amount :"));
    exceeded_ = amountBox(frame, QStringLiteral("Text2"));
    auto* warningMessageLabel = label(frame, QStringLiteral("Label2_3"), QStringLiteral("Warning message : "));
    warningMessage_ = messageBox(frame, QStringLiteral("Text3"));
    auto* exceededMessageLabel = label(frame, QStringLiteral("Label2_4"), QStringLiteral("Exceeded message :"));
    exceededMessage_ = messageBox(frame, QStringLiteral("Text4"));
    save_ = new QPushButton(frame);
    save_->setObjectName(QStringLiteral("BtnEnregistrer"));
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save_->setIconSize(QSize(24, 24));
    save_->setToolTip(QStringLiteral("Save your monthly-planning for this category"));
    save_->setAccessibleName(save_->toolTip());
    save_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    platform::nameByLabel(categoryLabel, category_);
    platform::nameByLabel(warningLabel, warning_);
    platform::nameByLabel(exceededLabel, exceeded_);
    platform::nameByLabel(warningMessageLabel, warningMessage_);
    platform::nameByLabel(exceededMessageLabel, exceededMessage_);
    auto* frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(categoryLabel, 0, 0);
    // Spans the three columns to the right of its label, left-aligned so it keeps its own width.
    frameLayout->addWidget(category_, 0, 1, 1, 3, Qt::AlignLeft);
    frameLayout->addWidget(warningLabel, 1, 0, Qt::AlignTop);
    frameLayout->addWidget(warning_, 1, 1, Qt::AlignTop);
    frameLayout->addWidget(warningMessageLabel, 1, 2, Qt::AlignTop);
    frameLayout->addWidget(warningMessage_, 1, 3);
    frameLayout->addWidget(exceededLabel, 2, 0, Qt::AlignTop);
    frameLayout->addWidget(exceeded_, 2, 1, Qt::AlignTop);
    frameLayout->addWidget(exceededMessageLabel, 2, 2, Qt::AlignTop);
    frameLayout->addWidget(exceededMessage_, 2, 3);
    // In a fifth column, on the row of the exceeded amount, aligned with the bottom of its message
    // box.
    frameLayout->addWidget(save_, 2, 4, Qt::AlignBottom);
    // Only the column of the message boxes takes the extra width.
    frameLayout->setColumnStretch(3, 1);
    frameLayout->setColumnMinimumWidth(2, 0);

    // The bar at the bottom.
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Picture1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* note = label(bar, QStringLiteral("Label3"),
                       QStringLiteral("An amount which is equal to zero will not produce a message when you save an "
                                      "expense"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(note);

    auto* layout = new QVBoxLayout(this);
    // The window takes its layout's size hint and cannot be resized by hand; it follows the grid's
    // minimum width as that changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title_);
    layout->addWidget(grid_);
    layout->addWidget(totals_);
    layout->addWidget(frame);
    layout->addSpacing(4);
    layout->addWidget(bar);

    // The disabled category box gets no focus, so it is left out of the order.
    const QList<QWidget*> readingOrder = {grid_, warning_, exceeded_, warningMessage_, exceededMessage_, save_};
    for (qsizetype i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);

    // save() is connected through platform::connectGuarded, with the text given for a save that
    // fails.
    platform::connectGuarded(save_, &QPushButton::clicked, this, QStringLiteral("The planning could not be saved."),
                             [this] { save(); });
    // Enter in an amount box moves on, as Tab does.
    for (platform::AmountEdit* box : {warning_, exceeded_})
        connect(box, &platform::AmountEdit::enterPressed, this, [this] { focusNextChild(); });
}

} // namespace planning

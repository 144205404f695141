/*
 * Builds the income window's controls. Two groups sit in a fixed-size column under a title: the
 * history (three listing options, a delete button, a read-only grid over model_ and the total) and
 * the new income (source, description, a read-only date with a calendar button, the amount and a
 * save button). Each button, and Enter in the amount, reaches listIn, erase, openCalendar or save
 * through connectGuarded together with a failure text. model_ must exist before buildControls
 * runs, because the grid is built on it and its header captions size the columns.
 */
#include "income/frmRevenus.h"

#include "income/IncomeModel.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace income {

namespace {

using platform::Picture;

// Column widths of the grid, in twips: the least each column gets.
constexpr int ColumnTwips[IncomeModel::ColumnCount] = {2460, 3455, 1600, 1000};
// Rows the grid shows without scrolling; it sets the grid's least height together with the fixed
// row height.
constexpr int VisibleRows = 6;

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // Plain text, so a budget text that looks like markup is shown as typed.
    l->setTextFormat(Qt::PlainText); // labels show names and texts from the budget
    l->setObjectName(name);
    return l;
}


} // namespace

void frmRevenus::buildControls()
{
    auto* title = label(this, QStringLiteral("Label1_4"), QStringLiteral("Income data entry module"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    title->setFont(titleFont);

    // The history.
    auto* history = new QGroupBox(QStringLiteral("Income history"), this);
    history->setObjectName(QStringLiteral("Frame1"));
    history->setMouseTracking(true);
    // Captions and modes are parallel arrays whose index is the options_ index: 0 all, 1 yearly, 2
    // monthly.
    const char* const captions[] = {"All income", "Yearly income", "Monthly income"};
    const ListingMode modes[] = {ListingMode::All, ListingMode::Yearly, ListingMode::Monthly};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(captions[i]), history);
        option->setObjectName(QStringLiteral("Option1_%1").arg(i));
        platform::connectGuarded(option, &QRadioButton::clicked, this, ListingFailure,
                                 [this, mode = modes[i]] { listIn(mode); });
        options_[std::size_t(i)] = option;
    }
    // Monthly starts checked to match mode_. setChecked does not emit clicked, so nothing is
    // listed here.
    options_[2]->setChecked(true);
    delete_ = platform::pictureButton(history, QStringLiteral("Command1"), QStringLiteral("Delete the selected income"), Picture::Erase);
    platform::connectGuarded(delete_, &QPushButton::clicked, this, EraseFailure, [this] { erase(); });

    grid_ = platform::makeReadOnlyGrid(history, QStringLiteral("DBGrid1"), QStringLiteral("Income history"), model_);
    // Fixed row heights keep defaultSectionSize true for every row, which the least height below
    // counts on.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->installEventFilter(this);
    QHeaderView* header = grid_->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Two lines of header text, because the captions wrap at spaces (TextWordWrap).
    header->setMinimumHeight(2 * header->fontMetrics().lineSpacing() + 12);
    // Width of a wide sample amount plus padding. It is used as the amount column's least width
    // and, with 8 more pixels, as the total label's least width.
    const int amountWidth = grid_->fontMetrics().horizontalAdvance(QStringLiteral("99999999,99$")) + 12;
    int gridWidth = 0;
    // Each column takes the widest of its twips width, its widest header word plus 16, and
    // amountWidth for the Amount column. For example, if a column's twips come to 67 px and its
    // widest word measures 60 px, the column gets max(67, 76) = 76 px.
    for (int column = 0; column < IncomeModel::ColumnCount; ++column) {
        int width = platform::twipsToPixels(ColumnTwips[column]);
        // Words rather than the whole caption are measured, because the header wraps the caption
        // over its two lines.
        for (const QString& word : model_->headerData(column, Qt::Horizontal).toString().split(QLatin1Char(' ')))
            width = std::max(width, header->fontMetrics().horizontalAdvance(word) + 16);
        if (column == IncomeModel::Amount)
            width = std::max(width, amountWidth);
        header->resizeSection(column, width);
        gridWidth += width;
    }
    // The sum of the columns, the always-shown scroll bar and both frame edges, so every column
    // shows without horizontal scrolling.
    grid_->setMinimumWidth(gridWidth + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth());
    // Room for the header and VisibleRows rows of the fixed height.
    grid_->setMinimumHeight(header->minimumHeight() + VisibleRows * grid_->verticalHeader()->defaultSectionSize() +
                            2 * grid_->frameWidth());

    auto* totalCaption = label(history, QStringLiteral("Label7"), QStringLiteral("Income total :"));
    QFont totalFont(QStringLiteral("MS Sans Serif"));
    totalFont.setPointSize(12);
    totalFont.setBold(true);
    totalCaption->setFont(totalFont);
    total_ = label(history, QStringLiteral("Label4_0"), QString());
    total_->setFrameShape(QFrame::Box);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setMargin(2);
    total_->setMinimumWidth(amountWidth + 8);
    platform::nameByLabel(totalCaption, total_);
    platform::nameValue(total_, total_->accessibleName());

    // The options are shown monthly, yearly, all, which is the reverse of their index order.
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(options_[2]);
    optionsRow->addWidget(options_[1]);
    optionsRow->addWidget(options_[0]);
    optionsRow->addStretch(1);
    optionsRow->addWidget(delete_);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(totalCaption);
    totalRow->addWidget(total_);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addLayout(optionsRow);
    historyLayout->addWidget(grid_);
    historyLayout->addLayout(totalRow);

    // The new income.
    auto* entry = new QGroupBox(QStringLiteral("New income"), this);
    entry->setObjectName(QStringLiteral("Frame2"));
    auto* sourceLabel = label(entry, QStringLiteral("Label1_0"), QStringLiteral("Source : "));
    source_ = new QLineEdit(entry);
    source_->setObjectName(QStringLiteral("Text1"));
    // Room for about 40 average characters.
    source_->setMinimumWidth(source_->fontMetrics().averageCharWidth() * 40);
    auto* descriptionLabel = label(entry, QStringLiteral("Label1_1"), QStringLiteral("Description : "));
    description_ = new QPlainTextEdit(entry);
    description_->setObjectName(QStringLiteral("Text2"));
    // Tab moves to the next control instead of typing a tab into the description.
    description_->setTabChangesFocus(true);
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Four lines, and room for the scroll bar's arrows and slider.
    description_->setFixedHeight(std::max(description_->fontMetrics().lineSpacing() * 4 + 8,
                                          2 * description_->verticalScrollBar()->minimumSizeHint().height()) +
                                 2 * description_->frameWidth());
    auto* dateLabel = label(entry, QStringLiteral("Label1_2"), QStringLiteral("Date :"));
    dateText_ = new QLineEdit(entry);
    dateText_->setObjectName(QStringLiteral("Text3"));
    // The date cannot be typed; it is set only through the calendar.
    dateText_->setReadOnly(true);
    // Wide enough for a long sample date.
    dateText_->setMinimumWidth(dateText_->fontMetrics().horizontalAdvance(QStringLiteral("SEPTEMBER 30, 2026")) + 16);
    dateText_->installEventFilter(this);
    calendar_ = platform::pictureButton(entry, QStringLiteral("Command2"), QStringLiteral("Choose a new date with the calendar"),
                       Picture::Calendar);
    platform::connectGuarded(calendar_, &QPushButton::clicked, this, CalendarFailure, [this] { openCalendar(); });
    auto* amountLabel = label(entry, QStringLiteral("Label1_3"), QStringLiteral("Amount received :"));
    amount_ = new platform::AmountEdit(entry);
    amount_->setObjectName(QStringLiteral("TxtMontant"));
    // The amount's length is capped by budget::AmountMaxLength.
    amount_->setMaxLength(budget::AmountMaxLength);
    QFont amountFont(QStringLiteral("Times New Roman"));
    amountFont.setPointSizeF(9.75);
    amount_->setFont(amountFont);
    amount_->setAlignment(Qt::AlignRight);
    amount_->setMinimumWidth(amount_->fontMetrics().horizontalAdvance(QStringLiteral("9999999,99")) + 16);
    // Fixed size policy, so the amount keeps its measured width instead of stretching across the
    // row.
    amount_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Enter released in the amount and the save button both call save with the same failure text.
    platform::connectGuarded(amount_, &platform::AmountEdit::enterReleased, this, SaveFailure, [this] { save(); });
    save_ = platform::pictureButton(entry, QStringLiteral("BtnEnregistrer"), QStringLiteral("Save your new income"), Picture::Save);
    save_->setIconSize(QSize(24, 24));
    platform::connectGuarded(save_, &QPushButton::clicked, this, SaveFailure, [this] { save(); });
    platform::nameByLabel(sourceLabel, source_);
    platform::nameByLabel(descriptionLabel, description_);
    platform::nameByLabel(dateLabel, dateText_);
    platform::nameByLabel(amountLabel, amount_);

    auto* entryLayout = new QGridLayout(entry);
    entryLayout->addWidget(sourceLabel, 0, 0);
    entryLayout->addWidget(source_, 0, 1, 1, 4);
    entryLayout->addWidget(descriptionLabel, 1, 0, Qt::AlignTop);
    entryLayout->addWidget(description_, 1, 1, 1, 4);
    entryLayout->addWidget(dateLabel, 2, 0);
    entryLayout->addWidget(dateText_, 2, 1);
    entryLayout->addWidget(calendar_, 2, 2);
    entryLayout->addWidget(amountLabel, 3, 0);
    entryLayout->addWidget(amount_, 3, 1, Qt::AlignLeft);
    entryLayout->addWidget(save_, 3, 4, Qt::AlignRight);
    // Column 3 is empty and takes all the spare width, which pushes the save button to the right
    // edge and keeps the date and the amount at the left.
    entryLayout->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title);
    layout->addWidget(history);
    layout->addWidget(entry);

    // Tab follows the options in the order shown, monthly first, then goes top to bottom.
    const QList<QWidget*> readingOrder = {options_[2], options_[1], options_[0], delete_, grid_, source_,
                                          description_, dateText_, calendar_, amount_, save_};
    for (qsizetype i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);
}

} // namespace income

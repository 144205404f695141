/*
 * Builds the automatic planning window's controls in a fixed-size column: a title, a copy panel, a
 * panel for planning from spending with two percentage rows, a note and the activate button. A
 * button group ties the two way options together across their panels. The connections select a way
 * whenever its option, list or percentage bar is used. The activate button runs Command1_Click
 * through connectGuarded.
 */
#include "planning/Automatique.h"

#include "planning/PlanningControls.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace planning {

namespace {

// Plain text, so a budget text that looks like markup is shown as typed.
QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // labels show names and texts from the budget
    l->setObjectName(name);
    return l;
}

QFrame* panel(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// An option button only as wide as its circle: the label beside it names it.
QRadioButton* option(QWidget* parent, const QString& name, const QString& way)
{
    // No text of its own: the tool tip and the accessible name carry the way's description.
    auto* button = new QRadioButton(parent);
    button->setObjectName(name);
    button->setToolTip(way);
    button->setAccessibleName(way);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QListWidget* monthList(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    // One month at a time: selectedMonth reads only the first selected item.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const QFontMetrics metrics = list->fontMetrics();
    // Wide enough for a wide sample month, and about four lines tall.
    list->setFixedSize(metrics.horizontalAdvance(QStringLiteral("SEPTEMBER 8888")) + 40,
                       metrics.lineSpacing() * 4 + 2 * list->frameWidth() + 8);
    return list;
}

} // namespace

void Automatique::buildControls()
{
    title_ = label(this, QStringLiteral("Label2"), QStringLiteral("Automatic monthly-planning"));
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    title_->setFont(titleFont);

    // The copy way.
    QFrame* copyPanel = panel(this, QStringLiteral("SSPanel2"));
    option_[1] = option(copyPanel, QStringLiteral("Option1_1"), QStringLiteral("Copy an earlier month's planning"));
    auto* copyLabel = label(copyPanel, QStringLiteral("Label3_1"), QStringLiteral("Copy the monthly-planning of"));
    // The list is named by its label's text.
    copyMonths_ = monthList(copyPanel, QStringLiteral("List1"), copyLabel->text());
    copyLabel->setBuddy(copyMonths_);
    intoMonth_ = label(copyPanel, QStringLiteral("Label3_2"), QStringLiteral("into the month of"));
    auto* copyLayout = new QHBoxLayout(copyPanel);
    copyLayout->addWidget(option_[1], 0, Qt::AlignTop);
    copyLayout->addWidget(copyLabel, 0, Qt::AlignTop);
    copyLayout->addWidget(copyMonths_);
    copyLayout->addWidget(intoMonth_, 0, Qt::AlignTop);
    copyLayout->addStretch();

    // The way from spending.
    QFrame* spendingPanel = panel(this, QStringLiteral("SSPanel1"));
    option_[0] = option(spendingPanel, QStringLiteral("Option1_0"),
                        QStringLiteral("Plan from an earlier month's expenses"));
    auto* spendingLabel = label(spendingPanel, QStringLiteral("Label3_0"),
                                QStringLiteral("Starting from the expenses total amount of "));
    // Trimmed because the caption ends with a space.
    spendingMonths_ = monthList(spendingPanel, QStringLiteral("List2"), spendingLabel->text().trimmed());
    spendingLabel->setBuddy(spendingMonths_);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(option_[0], 0, Qt::AlignTop);
    monthRow->addWidget(spendingLabel, 0, Qt::AlignTop);
    monthRow->addWidget(spendingMonths_);
    monthRow->addStretch();
    auto* adjustRows = new QGridLayout;
    auto* spendingLayout = new QVBoxLayout(spendingPanel);
    spendingLayout->addLayout(monthRow);
    spendingLayout->addLayout(adjustRows);
    const char* const amountNames[2] = {"warning", "exceeded"};
    // Starting percentages: 30 for the warning amount, 0 for the exceeded amount.
    const int startingPercent[2] = {30, 0};
    for (int i = 0; i < 2; ++i) {
        const QString amount = QString::fromLatin1(amountNames[i]);
        adjust_[i] = label(spendingPanel, QStringLiteral("Label1_%1").arg(i + 1),
                           QStringLiteral("-  adjust the %1 amount of each category so that it is").arg(amount));
        percent_[i] = new QScrollBar(Qt::Vertical, spendingPanel);
        percent_[i]->setObjectName(QStringLiteral("VScroll1_%1").arg(i));
        // 100 % at the top end: the bar runs from -100 at the top to 0, so
        // that its top arrow, Up and Page Up raise the percentage.
        percent_[i]->setRange(-100, 0);
        percent_[i]->setSingleStep(1);
        percent_[i]->setPageStep(10);
        // Negated for the reversed range, so 30 becomes -30. valueChanged is connected only at the
        // end of the method, so this does not call percentChanged; that is why the shown label is
        // given its text below.
        percent_[i]->setValue(-startingPercent[i]);
        percent_[i]->setFixedHeight(percent_[i]->fontMetrics().lineSpacing() * 4);
        percent_[i]->setAccessibleName(QStringLiteral("Percentage of the %1 amount").arg(amount));
        platform::readAsPercentage(percent_[i]);
        percentShown_[i] = label(spendingPanel, QStringLiteral("Label5_%1").arg(i),
                                 QString::number(startingPercent[i]) + QStringLiteral(" %"));
        percentShown_[i]->setFrameShape(QFrame::Box);
        percentShown_[i]->setAlignment(Qt::AlignCenter);
        QFont bold = percentShown_[i]->font();
        bold.setBold(true);
        percentShown_[i]->setFont(bold);
        percentShown_[i]->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("100 %")) + 12);
        direction_[i] = new platform::NamedComboBox(spendingPanel);
        direction_[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        // Item 0's text must equal Inferior in Automatique.cpp, which spendingPlan compares
        // against.
        direction_[i]->addItems({QStringLiteral("Inferior"), QStringLiteral("Higher")});
        // The warning row starts on Inferior and the exceeded row on Higher.
        direction_[i]->setCurrentIndex(i);
        direction_[i]->setAccessibleName(QStringLiteral("Direction of the %1 amount").arg(amount));
        // Through eventFilter, focusing the combo selects the way from spending.
        direction_[i]->installEventFilter(this);
        adjustRows->addWidget(adjust_[i], i, 0);
        adjustRows->addWidget(percent_[i], i, 1);
        adjustRows->addWidget(percentShown_[i], i, 2, Qt::AlignVCenter);
        adjustRows->addWidget(direction_[i], i, 3, Qt::AlignVCenter);
    }
    // The empty column 4 takes the spare width and keeps the rows at the left.
    adjustRows->setColumnStretch(4, 1);

    // The note and the command.
    QFrame* notePanel = panel(this, QStringLiteral("SSPanel3"));
    auto* note = label(notePanel, QStringLiteral("Label1_0"),
                       QStringLiteral("The current values of your monthly-planning will be changed but the messages "
                                      "will not be modified."));
    auto* noteLayout = new QHBoxLayout(notePanel);
    noteLayout->addWidget(note);
    activate_ = new QPushButton(QStringLiteral("&Activate the automatic monthly-planning"), this);
    activate_->setObjectName(QStringLiteral("Command1"));
    // As the default button it is pressed on Enter; keyPressEvent also handles Enter anywhere in
    // the window.
    activate_->setDefault(true);
    activate_->setAutoDefault(true);

    auto* layout = new QVBoxLayout(this);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title_);
    layout->addWidget(copyPanel);
    layout->addWidget(spendingPanel);
    layout->addWidget(notePanel);
    layout->addWidget(activate_, 0, Qt::AlignHCenter);

    // The two option buttons lie in different panels: one group keeps one on.
    ways_ = new QButtonGroup(this);
    ways_->setExclusive(true);
    // The ids 0 (from spending) and 1 (copy) are what idClicked turns into a way below.
    ways_->addButton(option_[0], 0);
    ways_->addButton(option_[1], 1);

    // Tab goes through each way's controls in panel order, ending on the button.
    const QList<QWidget*> readingOrder = {option_[1], copyMonths_, option_[0], spendingMonths_, percent_[0],
                                          direction_[0], percent_[1], direction_[1], activate_};
    for (qsizetype i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);

    connect(ways_, &QButtonGroup::idClicked, this, [this](int id) { selectWay(id != 0); });
    // Both clicks and row changes are connected, so moving through a list with the keyboard also
    // selects its way. fill blocks these signals while it refills.
    connect(copyMonths_, &QListWidget::itemClicked, this, [this] { selectWay(true); });
    connect(copyMonths_, &QListWidget::currentRowChanged, this, [this] { selectWay(true); });
    connect(spendingMonths_, &QListWidget::itemClicked, this, [this] { selectWay(false); });
    connect(spendingMonths_, &QListWidget::currentRowChanged, this, [this] { selectWay(false); });
    for (int i = 0; i < 2; ++i)
        connect(percent_[i], &QScrollBar::valueChanged, this, [this, i] { percentChanged(i); });
    // The failure text passed with the slot is the planning failure message.
    platform::connectGuarded(activate_, &QPushButton::clicked, this, QStringLiteral("The planning could not be made."),
                             [this] { Command1_Click(); });
}

} // namespace planning

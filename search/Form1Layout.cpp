// The controls of the search window.

#include "search/Form1.h"

#include "platform/AmountEdit.h"
#include "platform/NamedControls.h"
#include "platform/Pictures.h"
#include "search/SearchLogic.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace search {

namespace {

// Makes a named label that its parent owns through Qt's parent rule.
QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // labels show names and texts from the budget
    l->setObjectName(name);
    return l;
}

// Makes a named, titled group box that frames one kind of criterion.
QGroupBox* frame(QWidget* parent, const QString& name, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

// Makes a named list for the category or payment-mode names, at least 160 by 120 pixels even when
// empty.
QListWidget* checkList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSortingEnabled(false); // filled in the budget's name order
    list->setMinimumWidth(160);
    list->setMinimumHeight(120);
    platform::giveRowsRoomForAccents(*list);
    return list;
}

// A vertical scroll bar that counts up towards its top, for mouse, keyboard
// and wheel alike. Its largest value is shown at the top (inverted
// appearance); the keys and the wheel then count up with Up, but Qt ties
// the arrows and the areas beside the slider to the value's direction, not
// to where they are drawn, so that a click counts down above the slider:
// the steps a mouse button makes are turned around.
class CounterBar final : public QScrollBar {
public:
    // Only the steps taken while a mouse button is down are reversed. Steps from keys and the
    // wheel pass through unchanged, because mouseStepping_ is then false.
    explicit CounterBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
    {
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            if (!mouseStepping_)
                return;
            // Each step is signed the way Qt applied it, so that subtracting it undoes the step
            // and takes it once more in the other direction.
            int step = 0;
            switch (action) {
            case SliderSingleStepAdd:
                step = singleStep();
                break;
            case SliderSingleStepSub:
                step = -singleStep();
                break;
            case SliderPageStepAdd:
                step = pageStep();
                break;
            case SliderPageStepSub:
                step = -pageStep();
                break;
            default:
                return; // dragging the slider follows the mouse already
            }
            // The slider's position holds the step taken (limited to the
            // range), its value not yet: the opposite step replaces it.
            setSliderPosition(std::clamp(value() - step, minimum(), maximum()));
        });
    }

protected:
    // The flag is raised before the base class handles the press, because the first step is taken
    // on the press itself. The steps repeated while the button is held also see the flag.
    void mousePressEvent(QMouseEvent* event) override
    {
        mouseStepping_ = true;
        QScrollBar::mousePressEvent(event);
    }
    // The flag drops only after the base class has handled the release, so any step taken while
    // the release is handled is still reversed.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QScrollBar::mouseReleaseEvent(event);
        mouseStepping_ = false;
    }

private:
    bool mouseStepping_ = false; // while a mouse button is down on the bar
};

// A counter from 1 to 999 whose up arrow counts up.
QScrollBar* counter(QWidget* parent, const QString& name)
{
    // Example: a click that Qt reads as SliderSingleStepSub, at value 5 with a single step of 1,
    // makes the lambda set the position to 5 - (-1) = 6. At 999 the clamp keeps it at 999.
    auto* bar = new CounterBar(parent);
    bar->setObjectName(name);
    bar->setRange(1, 999);
    bar->setValue(1);
    // The appearance is inverted but the controls are not, which is the mix the class comment
    // relies on for keys and the wheel.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(false);
    // The bar's thickness is its hint's width, so this height is roughly its two arrow buttons
    // plus 4 pixels.
    bar->setFixedHeight(bar->sizeHint().width() * 2 + 4);
    // Tab focus only: a click steps the counter without taking the keyboard focus.
    bar->setFocusPolicy(Qt::TabFocus);
    return bar;
}

// A picture button from the platform, with its icon raised to 24 by 24 pixels.
QPushButton* largePictureButton(QWidget* parent, const QString& name, const QString& tip, platform::Picture picture)
{
    QPushButton* button = platform::pictureButton(parent, name, tip, picture);
    button->setIconSize(QSize(24, 24));
    return button;
}

// A named line edit for one keyword, at least 160 pixels wide.
QLineEdit* keywordBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(160);
    return box;
}

} // namespace

// Creates every control of the window, parented to the window or to its frames, and fills the
// pointer fields, which stay null until it runs; so it must come before any code that reads those
// fields. The tab order is set at the end, once every control exists.
void Form1::buildControls()
{
    auto* heading = label(this, QStringLiteral("Label5"), QStringLiteral("Expenses search module"));
    // The heading uses Arial at 14.25 points; all other controls keep the window's font.
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setPointSizeF(14.25);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    auto* categoryLabel = label(this, QStringLiteral("Label1"), QStringLiteral("&Category :"));
    categories_ = checkList(this, QStringLiteral("List1"));
    platform::nameByLabel(categoryLabel, categories_);
    auto* modeLabel = label(this, QStringLiteral("P_0"), QStringLiteral("&Payment mode"));
    modes_ = checkList(this, QStringLiteral("List2"));
    platform::nameByLabel(modeLabel, modes_);

    // Purchase dates.
    auto* dates = frame(this, QStringLiteral("Frame5"), QStringLiteral("Purchase date"));
    allDates_ = new QCheckBox(QStringLiteral("&Take all the dates"), dates);
    allDates_->setObjectName(QStringLiteral("Check3"));
    auto* fromLabel = label(dates, QStringLiteral("Label13"), QStringLiteral("From"));
    from_ = new QLineEdit(dates);
    from_->setObjectName(QStringLiteral("De"));
    // The start date is only shown: it is both read-only and disabled.
    from_->setReadOnly(true);
    from_->setEnabled(false);
    platform::nameByLabel(fromLabel, from_);
    auto* toLabel = label(dates, QStringLiteral("Label14"), QStringLiteral("to"));
    to_ = new QLineEdit(dates);
    to_->setObjectName(QStringLiteral("MaskAchat"));
    to_->setReadOnly(true);
    // A click opens the calendar; the keyboard reaches it through Command4.
    to_->setFocusPolicy(Qt::ClickFocus);
    platform::nameByLabel(toLabel, to_);
    calendar_ = new QToolButton(dates);
    calendar_->setObjectName(QStringLiteral("Command4"));
    calendar_->setIcon(platform::picture(platform::Picture::Calendar));
    calendar_->setToolTip(QStringLiteral("Choose a new date with the calendar"));
    calendar_->setAccessibleName(calendar_->toolTip());
    // Strong focus lets both Tab and a click reach the calendar button.
    calendar_->setFocusPolicy(Qt::StrongFocus);

    // The range buttons carry no text. Their captions are separate labels made in the grid loop
    // below, so each button gets an accessible name of its own.
    days_ = new QRadioButton(dates);
    days_->setObjectName(QStringLiteral("Option3_0"));
    days_->setAccessibleName(QStringLiteral("Last day(s)"));
    months_ = new QRadioButton(dates);
    months_->setObjectName(QStringLiteral("Option3_2"));
    months_->setAccessibleName(QStringLiteral("Last month(s)"));
    // Counting back in months is the range chosen by default.
    months_->setChecked(true);
    years_ = new QRadioButton(dates);
    years_->setObjectName(QStringLiteral("Option3_3"));
    years_->setAccessibleName(QStringLiteral("Last year(s)"));
    // The ids 0, 2 and 3 are the indexes in the buttons' object names; no button has id 1.
    auto* rangeGroup = new QButtonGroup(this);
    rangeGroup->addButton(days_, 0);
    rangeGroup->addButton(months_, 2);
    rangeGroup->addButton(years_, 3);

    dayCount_ = counter(dates, QStringLiteral("VScroll1"));
    monthCount_ = counter(dates, QStringLiteral("VScroll2"));
    yearCount_ = counter(dates, QStringLiteral("VScroll4"));
    dayCount_->setAccessibleName(QStringLiteral("Number of days"));
    monthCount_->setAccessibleName(QStringLiteral("Number of months"));
    yearCount_->setAccessibleName(QStringLiteral("Number of years"));
    // Each count label starts at "1", the same as its bar's first value.
    dayLabel_ = label(dates, QStringLiteral("Label7"), QStringLiteral("1"));
    monthLabel_ = label(dates, QStringLiteral("Label12"), QStringLiteral("1"));
    yearLabel_ = label(dates, QStringLiteral("Label8"), QStringLiteral("1"));
    for (QLabel* count : {dayLabel_, monthLabel_, yearLabel_}) {
        // Room for four digits, which is more than the 999 a counter can reach.
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("9999")));
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // Row 0 holds the check box across all five columns, rows 1 and 2 the two dates with the
    // calendar button in column 4, and rows 3 to 5 one range each.
    auto* dateGrid = new QGridLayout(dates);
    dateGrid->addWidget(allDates_, 0, 0, 1, 5);
    dateGrid->addWidget(fromLabel, 1, 0);
    dateGrid->addWidget(from_, 1, 1, 1, 3);
    dateGrid->addWidget(toLabel, 2, 0);
    dateGrid->addWidget(to_, 2, 1, 1, 3);
    dateGrid->addWidget(calendar_, 2, 4);
    // One row per range: its radio button, counter, count label, and the object name and text of
    // its caption label.
    const struct {
        QRadioButton* option;
        QScrollBar* bar;
        QLabel* count;
        const char* name;
        const char* text;
    } ranges[] = {{days_, dayCount_, dayLabel_, "Label9", "Last day(s)"},
                  {months_, monthCount_, monthLabel_, "Label6", "Last month(s)"},
                  {years_, yearCount_, yearLabel_, "Label10", "Last year(s)"}};
    int row = 3;
    for (const auto& range : ranges) {
        dateGrid->addWidget(range.option, row, 0);
        dateGrid->addWidget(range.bar, row, 1);
        dateGrid->addWidget(range.count, row, 2);
        // The caption label is made here and kept in no field; the grid's frame owns it.
        dateGrid->addWidget(label(dates, QString::fromLatin1(range.name), QString::fromLatin1(range.text)), row, 3, 1, 2);
        ++row;
    }
    // The caption column takes any spare width, so the counters stay narrow.
    dateGrid->setColumnStretch(3, 1);

    // Amounts.
    auto* amounts = frame(this, QStringLiteral("Frame2"), QStringLiteral("Amount"));
    allAmounts_ = new QCheckBox(QStringLiteral("Take all the &amounts"), amounts);
    allAmounts_->setObjectName(QStringLiteral("Check4"));
    // "Take all the amounts" starts checked, and the two amount boxes below start disabled to
    // match.
    allAmounts_->setChecked(true);
    auto* betweenLabel = label(amounts, QStringLiteral("Label3"), QStringLiteral("Between"));
    lowest_ = new platform::AmountEdit(amounts);
    lowest_->setObjectName(QStringLiteral("Text1"));
    auto* andLabel = label(amounts, QStringLiteral("Label4"), QStringLiteral("and"));
    highest_ = new platform::AmountEdit(amounts);
    highest_->setObjectName(QStringLiteral("Text2"));
    for (platform::AmountEdit* box : {lowest_, highest_}) {
        // Nine characters hold an amount such as 999999.99. The boxes are as wide as "000000.00"
        // plus 16 pixels.
        box->setMaxLength(9);
        box->setEnabled(false);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) + 16);
    }
    platform::nameByLabel(betweenLabel, lowest_);
    platform::nameByLabel(andLabel, highest_);
    auto* amountGrid = new QGridLayout(amounts);
    amountGrid->addWidget(allAmounts_, 0, 0, 1, 4);
    amountGrid->addWidget(betweenLabel, 1, 0);
    amountGrid->addWidget(lowest_, 1, 1);
    amountGrid->addWidget(andLabel, 1, 2);
    amountGrid->addWidget(highest_, 1, 3);

    // Keywords.
    auto* keywords = frame(this, QStringLiteral("Frame3"), QStringLiteral("Keywords"));
    auto* descriptionLabel = label(keywords, QStringLiteral("Label15"), QStringLiteral("&Description :"));
    description_ = keywordBox(keywords, QStringLiteral("Text3"));
    auto* storeLabel = label(keywords, QStringLiteral("Label16"), QStringLiteral("&Store : "));
    store_ = keywordBox(keywords, QStringLiteral("Text4"));
    auto* cityLabel = label(keywords, QStringLiteral("Label17"), QStringLiteral("C&ity :"));
    city_ = keywordBox(keywords, QStringLiteral("Text5"));
    auto* keywordGrid = new QGridLayout(keywords);
    int keywordRow = 0;
    // Each keyword box is named by its label and placed on its own row, beside the label.
    for (auto [l, box] : {std::pair{descriptionLabel, description_}, std::pair{storeLabel, store_},
                          std::pair{cityLabel, city_}}) {
        platform::nameByLabel(l, box);
        keywordGrid->addWidget(l, keywordRow, 0);
        keywordGrid->addWidget(box, keywordRow, 1);
        ++keywordRow;
    }

    // Order.
    auto* order = frame(this, QStringLiteral("Frame4"), QStringLiteral("Order of results"));
    increasing_ = new QRadioButton(QStringLiteral("&Increasing"), order);
    increasing_->setObjectName(QStringLiteral("Option1"));
    decreasing_ = new QRadioButton(QStringLiteral("D&ecreasing"), order);
    decreasing_->setObjectName(QStringLiteral("Option2"));
    // Results are listed in decreasing order by default. The combo box's items come from
    // orderCaptions, in that list's order.
    decreasing_->setChecked(true);
    order_ = new platform::NamedComboBox(order);
    order_->setObjectName(QStringLiteral("Combo1"));
    order_->addItems(orderCaptions());
    order_->setAccessibleName(QStringLiteral("Order of results"));
    auto* orderLayout = new QVBoxLayout(order);
    auto* directions = new QHBoxLayout;
    directions->addWidget(increasing_);
    directions->addWidget(decreasing_);
    orderLayout->addLayout(directions);
    orderLayout->addWidget(order_);

    search_ = largePictureButton(this, QStringLiteral("Command1"), QStringLiteral("Execute the search"),
                            platform::Picture::Search);
    search_->setDefault(true);
    defaults_ = largePictureButton(this, QStringLiteral("Command2"), QStringLiteral("Refresh the default values"),
                              platform::Picture::Refresh);

    // The names on the left, the other criteria stacked on the right: the
    // window stays narrow enough for the main window.
    auto* names = new QVBoxLayout;
    // The category list gets three shares of the spare height and the payment-mode list two.
    names->addWidget(categoryLabel);
    names->addWidget(categories_, 3);
    names->addWidget(modeLabel);
    names->addWidget(modes_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(search_);
    buttons->addWidget(defaults_);
    auto* criteria = new QVBoxLayout;
    criteria->addWidget(dates);
    criteria->addWidget(amounts);
    criteria->addWidget(keywords);
    criteria->addWidget(order);
    criteria->addStretch(1);
    criteria->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    // The name lists take the spare width, while the criteria column keeps its preferred width.
    columns->addLayout(names, 1);
    columns->addLayout(criteria);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(columns, 1);

    // The start and end dates are left out of the tab order: the start is disabled and the end
    // takes focus only by a click. The calendar button stands in for the end date.
    const QList<QWidget*> tabOrder = {categories_, modes_,       allDates_,    calendar_,    days_,
                                      dayCount_,   months_,      monthCount_,  years_,       yearCount_,
                                      allAmounts_, lowest_,      highest_,     description_, store_,
                                      city_,       increasing_,  decreasing_,  order_,       search_,
                                      defaults_};
    // Each control is chained to the one before it, so Tab walks the list from the categories to
    // the defaults button.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

} // namespace search

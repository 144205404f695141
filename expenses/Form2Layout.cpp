/*
 * Builds the expense window in buildControls: a heading, then three group boxes for the category,
 * for date, mode and amount, and for store, city and description, stacked in a fixed-size layout.
 * It sets the tab order and creates the category pop-up menu. It connects buttons, menu actions
 * and control signals to Form2's commands, most through connectGuarded with a failure text, and
 * installs the window as event filter for Form2Keys. The members it assigns are used by every
 * command, so it must run before any of them.
 */
#include "expenses/Form2.h"

#include "budget/NameRules.h"
#include "expenses/EntryLists.h"
#include "platform/Pictures.h"
#include "expenses/Form2Support.h"
#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "platform/NamedControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>

namespace expenses {

using namespace form2;
using platform::Picture;

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& tip, Picture picture)
{
    QPushButton* b = platform::pictureButton(parent, name, tip, picture);
    // Tab focus only: clicking a picture button leaves focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

EntryComboBox* dropDown(QWidget* parent, const QString& name, const QString& tip = {})
{
    auto* box = new EntryComboBox(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    // The box is sized for at least 18 characters plus an icon, not for its longest entry, so long
    // names do not widen the fixed-size window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(18);
    return box;
}

AllNamesComboBox* allNames(QWidget* parent, const QString& name, const QString& tip, std::function<void()> refill)
{
    // `refill` is handed to the box; the store and city boxes pass refillAll for their own list.
    auto* box = new AllNamesComboBox(std::move(refill), parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    // The tip doubles as the accessible name, since no label names this box.
    box->setAccessibleName(tip);
    return box;
}

// A list and the drop-down button of the list of all names, side by side.
QHBoxLayout* pairRow(QComboBox* list, QComboBox* all)
{
    auto* row = new QHBoxLayout;
    // Zero spacing makes the pair read as one control. Stretch 1 gives the extra width to the
    // list, not to the button.
    row->setSpacing(0);
    row->addWidget(list, 1);
    row->addWidget(all);
    return row;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // labels show names and texts from the budget
    l->setObjectName(name);
    // Vertical centring is added to whatever horizontal alignment is asked for.
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

} // namespace

void Form2::buildControls()
{
    heading_ = label(this, QStringLiteral("Label1"), NewExpense, Qt::AlignHCenter);
    QFont headingFont(QStringLiteral("Arial"));
    // The heading font is a fixed family and size, independent of the window's font.
    headingFont.setPointSizeF(14.25);
    heading_->setFont(headingFont);

    // Category.
    auto* frame1 = new QGroupBox(QStringLiteral("Expense category"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    categories_ = new QListWidget(frame1);
    categories_->setObjectName(QStringLiteral("List1"));
    categories_->setMinimumWidth(200);
    // The list has no label of its own, so the frame's title names it.
    categories_->setAccessibleName(frame1->title());
    platform::giveRowsRoomForAccents(*categories_);
    auto* addCategory = button(frame1, QStringLiteral("Command5_0"), QStringLiteral("Add a new category"), Picture::Add);
    auto* eraseCategory = button(frame1, QStringLiteral("Command5_1"), QStringLiteral("Erase the active category"),
                                 Picture::Erase);
    auto* categoryButtons = new QVBoxLayout;
    categoryButtons->addWidget(addCategory);
    categoryButtons->addWidget(eraseCategory);
    // The stretch keeps both buttons at the top of the list's side.
    categoryButtons->addStretch();
    auto* frame1Layout = new QHBoxLayout(frame1);
    // Stretch 1 gives the list any extra width of the frame.
    frame1Layout->addWidget(categories_, 1);
    frame1Layout->addLayout(categoryButtons);

    // Date, payment mode and amount.
    auto* frame3 = new QGroupBox(QStringLiteral("Detailed information"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* dateLabel = label(frame3, QStringLiteral("Label7"), QStringLiteral("Purchase date / date type : "));
    purchaseDate_ = dropDown(frame3, QStringLiteral("MaskAchat"));
    auto* calendar = button(frame3, QStringLiteral("Command1"), QStringLiteral("Choose a new date with the calendar"),
                            Picture::Calendar);
    auto* modeLabel = label(frame3, QStringLiteral("Label6"), QStringLiteral("Payment mode"));
    modes_ = dropDown(frame3, QStringLiteral("ComboMode"));
    auto* addMode = button(frame3, QStringLiteral("Command4_0"), QStringLiteral("Add a new payment mode"), Picture::Add);
    auto* eraseMode = button(frame3, QStringLiteral("Command4_1"), QStringLiteral("Erase the active payment mode"),
                             Picture::Erase);
    auto* amountLabel = label(frame3, QStringLiteral("Label5"), QStringLiteral("Amount : "));
    amount_ = new platform::AmountEdit(frame3);
    amount_->setObjectName(QStringLiteral("TxtMontant"));
    amount_->setAlignment(Qt::AlignRight);
    QFont amountFont(QStringLiteral("Times New Roman"));
    amountFont.setPointSizeF(9.75);
    amount_->setFont(amountFont);
    save_ = button(frame3, QStringLiteral("BtnEnregistrer"), QStringLiteral("Save the expense"), Picture::Save);
    auto* calculator = button(frame3, QStringLiteral("Command3"), QStringLiteral("Compute the amount"),
                              Picture::Calculator);
    platform::nameByLabel(dateLabel, purchaseDate_);
    platform::nameByLabel(modeLabel, modes_);
    platform::nameByLabel(amountLabel, amount_);
    // Labels sit in column 0, controls in column 1, and buttons in columns 2 and 3; the date row
    // has only the calendar button.
    auto* frame3Layout = new QGridLayout(frame3);
    frame3Layout->addWidget(dateLabel, 0, 0);
    frame3Layout->addWidget(purchaseDate_, 0, 1);
    frame3Layout->addWidget(calendar, 0, 2);
    frame3Layout->addWidget(modeLabel, 1, 0);
    frame3Layout->addWidget(modes_, 1, 1);
    frame3Layout->addWidget(addMode, 1, 2);
    frame3Layout->addWidget(eraseMode, 1, 3);
    frame3Layout->addWidget(amountLabel, 2, 0);
    frame3Layout->addWidget(amount_, 2, 1);
    frame3Layout->addWidget(save_, 2, 2);
    frame3Layout->addWidget(calculator, 2, 3);

    // Store, city and description.
    auto* frame2 = new QGroupBox(QStringLiteral("Optional information"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* storeLabel = label(frame2, QStringLiteral("Label4"), QStringLiteral("Store name :"), Qt::AlignRight);
    stores_ = dropDown(frame2, QStringLiteral("Combo1"), QStringLiteral("Store name list by category"));
    allStores_ = allNames(frame2, QStringLiteral("Combo3"), QStringLiteral("All stores name list"),
                          [this] { refillAll(allStores_, true); });
    auto* addStore = button(frame2, QStringLiteral("AjoutStore"), QStringLiteral("Add a store name"), Picture::Add);
    auto* cityLabel = label(frame2, QStringLiteral("Label8"), QStringLiteral("City name : "), Qt::AlignRight);
    cities_ = dropDown(frame2, QStringLiteral("Combo2"), QStringLiteral("City name list by category"));
    allCities_ = allNames(frame2, QStringLiteral("Combo4"), QStringLiteral("All cities name list"),
                          [this] { refillAll(allCities_, false); });
    auto* addCity = button(frame2, QStringLiteral("AjoutCity"), QStringLiteral("Add a city name"), Picture::Add);
    auto* descriptionLabel = label(frame2, QStringLiteral("Label2"), QStringLiteral("Description :"));
    description_ = new QPlainTextEdit(frame2);
    description_->setObjectName(QStringLiteral("Text2"));
    // An always-shown scroll bar keeps the box's width unchanged when text grows past four lines.
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus instead of inserting a tab, so the description closes the tab order.
    description_->setTabChangesFocus(true);
    // Four lines of the box's own font.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 +
                                 2 * (description_->frameWidth() + int(description_->document()->documentMargin())));
    platform::nameByLabel(storeLabel, stores_);
    platform::nameByLabel(cityLabel, cities_);
    platform::nameByLabel(descriptionLabel, description_);
    auto* frame2Layout = new QGridLayout(frame2);
    frame2Layout->addWidget(storeLabel, 0, 0);
    frame2Layout->addLayout(pairRow(stores_, allStores_), 0, 1);
    frame2Layout->addWidget(addStore, 0, 2);
    frame2Layout->addWidget(cityLabel, 1, 0);
    frame2Layout->addLayout(pairRow(cities_, allCities_), 1, 1);
    frame2Layout->addWidget(addCity, 1, 2);
    frame2Layout->addWidget(descriptionLabel, 2, 0, Qt::AlignTop);
    // The description spans columns 1 and 2, under the lists and their add buttons.
    frame2Layout->addWidget(description_, 2, 1, 1, 2);

    auto* layout = new QVBoxLayout(this);
    // The window takes exactly its size hint, which minimumSizeHint also returns.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading_);
    layout->addWidget(frame1);
    layout->addWidget(frame3);
    layout->addWidget(frame2);

    // The Tab key walks the controls in reading order.
    const QList<QWidget*> readingOrder = {categories_, addCategory, eraseCategory, purchaseDate_, calendar,
                                          modes_,      addMode,     eraseMode,     amount_,       save_,
                                          calculator,  stores_,     allStores_,    addStore,      cities_,
                                          allCities_,  addCity,     description_};
    // Each control is chained to the next: 18 controls give 17 setTabOrder calls.
    for (qsizetype i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);

    // The menu has no trigger here; eventFilter pops it up on a right-button release over the
    // list.
    categoryMenu_ = new QMenu(this);
    categoryMenu_->setObjectName(QStringLiteral("Categories"));
    QAction* addAction = categoryMenu_->addAction(QStringLiteral("Add a category"));
    addAction->setObjectName(QStringLiteral("AjouterCategorie"));
    QAction* eraseAction = categoryMenu_->addAction(QStringLiteral("Erase the active category"));
    eraseAction->setObjectName(QStringLiteral("EffacerCategorie"));

    using platform::connectGuarded;
    // The menu actions and the buttons run the same commands with the same failure texts.
    connectGuarded(addAction, &QAction::triggered, this, AddCategoryFailure, [this] { AjouterCategorie(); });
    connectGuarded(eraseAction, &QAction::triggered, this, EraseCategoryFailure, [this] { EffacerCategorie(); });
    connectGuarded(addCategory, &QPushButton::clicked, this, AddCategoryFailure, [this] { AjouterCategorie(); });
    connectGuarded(eraseCategory, &QPushButton::clicked, this, EraseCategoryFailure, [this] { EffacerCategorie(); });
    connectGuarded(addMode, &QPushButton::clicked, this, AddModeFailure, [this] { AjouterMode(); });
    connectGuarded(eraseMode, &QPushButton::clicked, this, EraseModeFailure, [this] { EffacerMode(); });
    connectGuarded(save_, &QPushButton::clicked, this, SaveFailure, [this] { SaveExpense(); });
    connectGuarded(calendar, &QPushButton::clicked, this, CalendarFailure, [this] { openCalendar(); });
    connectGuarded(calculator, &QPushButton::clicked, this, CalculatorFailure, [this] { openCalculator(); });
    // Releasing Enter in the amount saves, and a double click opens the calculator.
    connectGuarded(amount_, &platform::AmountEdit::enterReleased, this, SaveFailure, [this] { SaveExpense(); });
    connectGuarded(amount_, &platform::AmountEdit::doubleClicked, this, CalculatorFailure,
                   [this] { openCalculator(); });
    // Any current-row change runs selectCategory, which is why programmatic row changes elsewhere
    // block the list's signals.
    connectGuarded(categories_, &QListWidget::currentRowChanged, this, CategoryFailure, [this] { selectCategory(); });
    // activated comes only from a user's choice, even of the entry already shown, so
    // setCurrentIndex calls do not reach dateTypeChosen.
    connectGuarded(purchaseDate_, &QComboBox::activated, this, DateTypeFailure,
                   [this](int index) { dateTypeChosen(index); });
    // activated comes only from a user's choice, so the reset in refillAll and chooseFromAll does
    // not call back here.
    connect(allStores_, &QComboBox::activated, this, [this] { chooseFromAll(allStores_, stores_); });
    connect(allCities_, &QComboBox::activated, this, [this] { chooseFromAll(allCities_, cities_); });
    connect(addStore, &QPushButton::clicked, this, [this] {
        // The last argument names the field in the control-character refusal.
        addStoreOrCity(stores_, QStringLiteral("Please insert a new store name."), QStringLiteral("Add a new store name"),
                       QStringLiteral("Your new store name is too long."), QStringLiteral("your store name"));
    });
    connect(addCity, &QPushButton::clicked, this, [this] {
        addStoreOrCity(cities_, QStringLiteral("Please insert a new city name."), QStringLiteral("Add a new city name"),
                       QStringLiteral("Your new city name is too long."), QStringLiteral("your city name"));
    });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = description_->toPlainText();
        // The length is counted by budget::characterCount. Pasting 300 characters leaves the first
        // 255.
        if (budget::characterCount(text) <= MaxDescriptionLength)
            return;
        // The blocker keeps the trimming setPlainText from re-entering this handler.
        const QSignalBlocker blocker(description_);
        description_->setPlainText(budget::firstCharacters(text, MaxDescriptionLength));
        description_->moveCursor(QTextCursor::End);
    });

    // Exactly the objects eventFilter tests are watched; the viewport is included for the
    // right-click menu.
    for (QObject* watched : std::initializer_list<QObject*>{categories_, categories_->viewport(), purchaseDate_, modes_,
                                                            stores_, cities_, description_})
        watched->installEventFilter(this);
}

} // namespace expenses

#include "expenses/Form2.h"

#include "expenses/Form2Support.h"
#include "platform/AmountEdit.h"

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
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace expenses {

using namespace form2;

namespace {

// A drop-down list that refills itself each time its list is opened.
class RefillingComboBox final : public QComboBox {
public:
    RefillingComboBox(std::function<void()> refill, QWidget* parent) : QComboBox(parent), refill_(std::move(refill)) {}
    void showPopup() override
    {
        refill_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> refill_;
};

// Two drop-down lists in one place: the back one slightly wider, so that only
// its drop-down button shows beside the front one's.
class BehindPair final : public QWidget {
public:
    BehindPair(QComboBox* front, QComboBox* back, QWidget* parent) : QWidget(parent), front_(front), back_(back)
    {
        front_->setParent(this);
        back_->setParent(this);
        front_->raise();
    }
    QSize sizeHint() const override
    {
        const QSize size = front_->sizeHint();
        return {std::max(size.width(), 160) + arrowWidth(), size.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        back_->setGeometry(0, 0, width(), height());
        front_->setGeometry(0, 0, width() - arrowWidth(), height());
    }

private:
    int arrowWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6; }
    QComboBox* front_;
    QComboBox* back_;
};

QPushButton* button(QWidget* parent, const QString& name, const QString& tip, const QString& glyph)
{
    auto* b = new QPushButton(glyph, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFixedWidth(32);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QComboBox* dropDown(QWidget* parent, const QString& name, const QString& tip = {})
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(18);
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

} // namespace

void Form2::buildControls()
{
    heading_ = label(this, QStringLiteral("Label1"), NewExpense, Qt::AlignHCenter);
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setPointSizeF(14.25);
    heading_->setFont(headingFont);

    // Category.
    auto* frame1 = new QGroupBox(QStringLiteral("Expense category"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    categories_ = new QListWidget(frame1);
    categories_->setObjectName(QStringLiteral("List1"));
    categories_->setMinimumWidth(200);
    auto* addCategory = button(frame1, QStringLiteral("Command5_0"), QStringLiteral("Add a new category"), "+");
    auto* eraseCategory = button(frame1, QStringLiteral("Command5_1"), QStringLiteral("Erase the active category"),
                                 QStringLiteral("\u2212"));
    auto* categoryButtons = new QVBoxLayout;
    categoryButtons->addWidget(addCategory);
    categoryButtons->addWidget(eraseCategory);
    categoryButtons->addStretch();
    auto* frame1Layout = new QHBoxLayout(frame1);
    frame1Layout->addWidget(categories_, 1);
    frame1Layout->addLayout(categoryButtons);

    // Date, payment mode and amount.
    auto* frame3 = new QGroupBox(QStringLiteral("Detailed information"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    purchaseDate_ = dropDown(frame3, QStringLiteral("MaskAchat"));
    auto* calendar = button(frame3, QStringLiteral("Command1"), QStringLiteral("Choose a new date with the calendar"),
                            QStringLiteral("\u25a6"));
    modes_ = dropDown(frame3, QStringLiteral("ComboMode"));
    auto* addMode = button(frame3, QStringLiteral("Command4_0"), QStringLiteral("Add a new payment mode"), "+");
    auto* eraseMode = button(frame3, QStringLiteral("Command4_1"), QStringLiteral("Erase the active payment mode"),
                             QStringLiteral("\u2212"));
    amount_ = new platform::AmountEdit(frame3);
    amount_->setObjectName(QStringLiteral("TxtMontant"));
    amount_->setAlignment(Qt::AlignRight);
    QFont amountFont(QStringLiteral("Times New Roman"));
    amountFont.setPointSizeF(9.75);
    amount_->setFont(amountFont);
    save_ = button(frame3, QStringLiteral("BtnEnregistrer"), QStringLiteral("Save the expense"), {});
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* calculator = button(frame3, QStringLiteral("Command3"), QStringLiteral("Compute the amount"), "=");
    auto* frame3Layout = new QGridLayout(frame3);
    frame3Layout->addWidget(label(frame3, QStringLiteral("Label7"), QStringLiteral("Purchase date / date type : ")), 0, 0);
    frame3Layout->addWidget(purchaseDate_, 0, 1);
    frame3Layout->addWidget(calendar, 0, 2);
    frame3Layout->addWidget(label(frame3, QStringLiteral("Label6"), QStringLiteral("Payment mode")), 1, 0);
    frame3Layout->addWidget(modes_, 1, 1);
    frame3Layout->addWidget(addMode, 1, 2);
    frame3Layout->addWidget(eraseMode, 1, 3);
    frame3Layout->addWidget(label(frame3, QStringLiteral("Label5"), QStringLiteral("Amount : ")), 2, 0);
    frame3Layout->addWidget(amount_, 2, 1);
    frame3Layout->addWidget(save_, 2, 2);
    frame3Layout->addWidget(calculator, 2, 3);

    // Store, city and description.
    auto* frame2 = new QGroupBox(QStringLiteral("Optional information"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    stores_ = dropDown(frame2, QStringLiteral("Combo1"), QStringLiteral("Store name list by category"));
    allStores_ = new RefillingComboBox([this] { refillAll(allStores_, true); }, frame2);
    allStores_->setObjectName(QStringLiteral("Combo3"));
    allStores_->setToolTip(QStringLiteral("All stores name list"));
    cities_ = dropDown(frame2, QStringLiteral("Combo2"), QStringLiteral("City name list by category"));
    allCities_ = new RefillingComboBox([this] { refillAll(allCities_, false); }, frame2);
    allCities_->setObjectName(QStringLiteral("Combo4"));
    allCities_->setToolTip(QStringLiteral("All cities name list"));
    auto* addStore = button(frame2, QStringLiteral("AjoutStore"), QStringLiteral("Add a store name"), "+");
    auto* addCity = button(frame2, QStringLiteral("AjoutCity"), QStringLiteral("Add a city name"), "+");
    description_ = new QPlainTextEdit(frame2);
    description_->setObjectName(QStringLiteral("Text2"));
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description_->setTabChangesFocus(true);
    description_->setFixedHeight(70);
    auto* frame2Layout = new QGridLayout(frame2);
    frame2Layout->addWidget(label(frame2, QStringLiteral("Label4"), QStringLiteral("Store name :"), Qt::AlignRight), 0, 0);
    frame2Layout->addWidget(new BehindPair(stores_, allStores_, frame2), 0, 1);
    frame2Layout->addWidget(addStore, 0, 2);
    frame2Layout->addWidget(label(frame2, QStringLiteral("Label8"), QStringLiteral("City name : "), Qt::AlignRight), 1, 0);
    frame2Layout->addWidget(new BehindPair(cities_, allCities_, frame2), 1, 1);
    frame2Layout->addWidget(addCity, 1, 2);
    frame2Layout->addWidget(label(frame2, QStringLiteral("Label2"), QStringLiteral("Description :")), 2, 0, Qt::AlignTop);
    frame2Layout->addWidget(description_, 2, 1, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading_);
    layout->addWidget(frame1);
    layout->addWidget(frame3);
    layout->addWidget(frame2);

    categoryMenu_ = new QMenu(this);
    categoryMenu_->setObjectName(QStringLiteral("Categories"));
    QAction* addAction = categoryMenu_->addAction(QStringLiteral("Add a category"), this, &Form2::AjouterCategorie);
    addAction->setObjectName(QStringLiteral("AjouterCategorie"));
    QAction* eraseAction =
        categoryMenu_->addAction(QStringLiteral("Erase the active category"), this, &Form2::EffacerCategorie);
    eraseAction->setObjectName(QStringLiteral("EffacerCategorie"));

    connect(addCategory, &QPushButton::clicked, this, &Form2::AjouterCategorie);
    connect(eraseCategory, &QPushButton::clicked, this, &Form2::EffacerCategorie);
    connect(addMode, &QPushButton::clicked, this, &Form2::AjouterMode);
    connect(eraseMode, &QPushButton::clicked, this, &Form2::EffacerMode);
    connect(save_, &QPushButton::clicked, this, &Form2::SaveExpense);
    connect(calendar, &QPushButton::clicked, this, &Form2::openCalendar);
    connect(calculator, &QPushButton::clicked, this, &Form2::openCalculator);
    connect(amount_, &platform::AmountEdit::enterReleased, this, &Form2::SaveExpense);
    connect(amount_, &platform::AmountEdit::doubleClicked, this, &Form2::openCalculator);
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { selectCategory(); });
    connect(purchaseDate_, &QComboBox::activated, this, &Form2::dateTypeChosen);
    connect(allStores_, &QComboBox::activated, this, [this] { chooseFromAll(allStores_, stores_); });
    connect(allCities_, &QComboBox::activated, this, [this] { chooseFromAll(allCities_, cities_); });
    connect(addStore, &QPushButton::clicked, this, [this] {
        addStoreOrCity(stores_, QStringLiteral("Please insert a new store name."), QStringLiteral("Add a new store name"),
                       QStringLiteral("Your new store name is too long."));
    });
    connect(addCity, &QPushButton::clicked, this, [this] {
        addStoreOrCity(cities_, QStringLiteral("Please insert a new city name."), QStringLiteral("Add a new city name"),
                       QStringLiteral("Your new city name is too long."));
    });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = description_->toPlainText();
        if (text.size() <= MaxDescriptionLength)
            return;
        const QSignalBlocker blocker(description_);
        description_->setPlainText(text.left(MaxDescriptionLength));
        description_->moveCursor(QTextCursor::End);
    });

    for (QObject* watched : std::initializer_list<QObject*>{categories_, categories_->viewport(), purchaseDate_, modes_,
                                                            stores_, cities_, description_})
        watched->installEventFilter(this);
}

} // namespace expenses

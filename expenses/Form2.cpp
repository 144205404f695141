#include "expenses/Form2.h"

#include "budget/Categories.h"
#include "budget/Dates.h"
#include "budget/Expenses.h"
#include "budget/Modes.h"
#include "budget/Session.h"
#include "expenses/Calcula.h"
#include "expenses/CategoryCommands.h"
#include "expenses/Message.h"
#include "platform/AmountEdit.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace expenses {

namespace {

const QString NewExpense = QStringLiteral("New expense");
const QString Information = QStringLiteral("Information");
const QString ApplicationTitle = QStringLiteral("Budgora");
constexpr int MaxDescriptionLength = 255;

budget::Database& db() { return budget::session().db; }
QChar separator() { return budget::session().decimalSeparator; }

QString describe(const std::exception& error) { return QString::fromStdString(error.what()); }

// Lists shown sorted: letter case aside, in the user's collation.
QStringList sortedNames(QStringList names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

int sortedPosition(const QStringList& names, const QString& name)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto at = std::upper_bound(names.begin(), names.end(), name, [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return int(at - names.begin());
}

QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

QStringList items(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

bool isEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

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

Form2::Form2(platform::Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Expenses data entry module"));
    setMouseTracking(true);
    // A fixed frame with a title and no window buttons inside the main window.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();

    fillModes();
    {
        const QSignalBlocker blocker(categories_);
        categories_->addItems(sortedNames(budget::categoryNames(db())));
    }
    if (categories_->count() > 0)
        selectFirstCategory();
    FillPurchaseDates(platform::today());
    if (modes_->count() > 0)
        modes_->setCurrentIndex(0);
    amount_->setText(budget::Money().toPlainText(separator()));
    amount_->setCursorPosition(0);
}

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

void Form2::fillModes()
{
    const QSignalBlocker blocker(modes_);
    modes_->clear();
    modes_->addItems(sortedNames(budget::modeNames(db())));
}

void Form2::selectFirstCategory()
{
    {
        const QSignalBlocker blocker(categories_);
        categories_->setCurrentRow(0);
    }
    selectCategory();
}

void Form2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    // Centred across the main window's client area, a fifth of the free height from its top.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || !frame->parentWidget())
        return;
    const QSize client = frame->parentWidget()->size();
    frame->move(std::max(0, (client.width() - frame->width()) / 2), std::max(0, (client.height() - frame->height()) / 5));
}

void Form2::mouseMoveEvent(QMouseEvent* event)
{
    workspace_.clearToolbarHighlight();
    QWidget::mouseMoveEvent(event);
}

void Form2::activated()
{
    try {
        workspace_.closeWindow(platform::WindowId::ManualPlanning);
        workspace_.closeWindow(platform::WindowId::Income);
        workspace_.closeWindow(platform::WindowId::Results);
        for (const char* entry : {"Calendrier1", "Categories", "Exporter", "ModePaiement", "Sauvegarder"})
            workspace_.setMenuEnabled(QString::fromLatin1(entry), true);
        workspace_.setMenuVisible(QStringLiteral("Tableau"), false);
        if (heading_->text() != NewExpense)
            workspace_.showStatusLine(QStringLiteral("Don't forget to save your expense or it will be lost"));
        else
            workspace_.refreshStatusTotals();
    } catch (const std::exception& error) {
        platform::dialogs().message(this, platform::MessageIcon::None, platform::MessageButtons::Ok, ApplicationTitle,
                                    QStringLiteral("Activate: saisie dépense ") + describe(error));
    }
}

void Form2::deactivated()
{
    for (const char* entry : {"Calendrier1", "Categories", "ModePaiement", "Sauvegarder"})
        workspace_.setMenuEnabled(QString::fromLatin1(entry), false);
}

void Form2::selectCategory()
{
    const QListWidgetItem* item = categories_->currentItem();
    if (!item || item->text().isEmpty())
        return;
    const QString category = item->text();
    try {
        const std::optional<budget::CategoryRow> row = budget::findCategory(db(), category);
        stores_->clear();
        cities_->clear();
        if (!row)
            return;
        stores_->addItems(budget::categoryStores(db(), category));
        stores_->setCurrentIndex(stores_->count() > 0 ? 0 : -1);
        cities_->addItems(budget::categoryCities(db(), category));
        cities_->setCurrentIndex(cities_->count() > 0 ? 0 : -1);
        int mode = modes_->count() > 0 ? 0 : -1;
        if (row->lastMode && !row->lastMode->isEmpty() && budget::modeExists(db(), *row->lastMode)) {
            const int found = modes_->findText(*row->lastMode, Qt::MatchFixedString);
            if (found >= 0)
                mode = found;
        }
        modes_->setCurrentIndex(mode);
    } catch (const std::exception& error) {
        platform::dialogs().message(this, platform::MessageIcon::None, platform::MessageButtons::Ok, ApplicationTitle,
                                    QStringLiteral("List1_click: saisie dépense ") + describe(error));
    }
}

void Form2::FillPurchaseDates(QDate date)
{
    const QSignalBlocker blocker(purchaseDate_);
    purchaseDate_->clear();
    const QStringList& patterns = budget::DateTypes();
    for (const QString& pattern : patterns)
        purchaseDate_->addItem(budget::formatDate(date, pattern));
    int selected = -1;
    const QString& format = budget::session().dateFormat;
    if (!format.isEmpty())
        for (int i = 0; i < patterns.size(); ++i)
            if (patterns[i].compare(format, Qt::CaseInsensitive) == 0)
                selected = i;
    purchaseDate_->setCurrentIndex(selected);
}

QDate Form2::calendarDate() const
{
    const int index = purchaseDate_->currentIndex();
    if (index < 0 || index >= budget::DateTypes().size())
        return {};
    return budget::parseDate(purchaseDate_->currentText(), budget::DateTypes()[index]).value_or(QDate());
}

void Form2::setCalendarDate(QDate date) { FillPurchaseDates(date); }

void Form2::dateTypeChosen(int index)
{
    if (purchaseDate_->currentText().isEmpty() || index < 0 || index >= budget::DateTypes().size())
        return;
    budget::session().dateFormat = budget::DateTypes()[index];
    workspace_.saveOptions();
    workspace_.refreshSearchLists();
}

void Form2::openCalendar()
{
    if (purchaseDate_->currentText().isEmpty())
        return;
    budget::session().calendarTarget = budget::CalendarTarget::ExpenseEntry;
    workspace_.showWindow(platform::WindowId::Calendar);
}

void Form2::openCalculator()
{
    Calcula calculator(*amount_, *save_, this);
    platform::dialogs().runModal(calculator);
}

void Form2::refillAll(QComboBox* list, bool stores)
{
    const QSignalBlocker blocker(list);
    list->clear();
    try {
        list->addItems(sortedNames(stores ? budget::allStores(db()) : budget::allCities(db())));
    } catch (const std::exception& error) {
        platform::dialogs().information(this, Information, describe(error));
    }
    list->setCurrentIndex(-1);
}

void Form2::chooseFromAll(QComboBox* all, QComboBox* list)
{
    const QString name = all->currentText();
    if (name.isEmpty())
        return;
    list->addItem(name);
    list->setCurrentIndex(list->count() - 1);
    stores_->update();
    cities_->update();
}

void Form2::addStoreOrCity(QComboBox* list, const QString& message, const QString& title, const QString& tooLong)
{
    const QString answer = platform::dialogs().prompt(this, message, title, {});
    if (answer.isEmpty())
        return;
    if (answer.size() > MaxNameLength) {
        platform::dialogs().information(this, Information, tooLong);
        return;
    }
    list->addItem(answer);
    list->setCurrentIndex(list->count() - 1);
}

ExpenseDraft Form2::draft() const
{
    const QListWidgetItem* category = categories_->currentItem();
    const int dateType = purchaseDate_->currentIndex();
    ExpenseDraft d;
    d.category = category ? category->text() : QString();
    d.dateText = purchaseDate_->currentText();
    d.dateFormat = dateType >= 0 && dateType < budget::DateTypes().size() ? budget::DateTypes()[dateType]
                                                                          : budget::session().dateFormat;
    d.mode = modes_->currentText();
    d.amountText = amount_->text();
    d.description = description_->toPlainText();
    d.store = stores_->currentText();
    d.city = cities_->currentText();
    return d;
}

void Form2::SaveExpense()
{
    const ExpenseDraft expense = draft();
    try {
        switch (checkDraft(expense, separator())) {
        case DraftCheck::NoCategory:
            platform::dialogs().information(this, Information, QStringLiteral("Please add a category."));
            AjouterCategorie();
            return;
        case DraftCheck::NoMode:
            platform::dialogs().information(this, Information, QStringLiteral("Please add a payment mode."));
            AjouterMode();
            return;
        case DraftCheck::ZeroAmount:
            platform::dialogs().information(this, Information, QStringLiteral("Please enter an amount larger than ")
                                                                   + budget::Money().toDisplayText(separator()));
            amount_->setFocus();
            return;
        case DraftCheck::Passed:
            break;
        }

        if (storeExpense(db(), expense, separator()))
            CheckPlanning(expense.category, this);

        // Ready for the next expense.
        workspace_.refreshStatusTotals();
        FillPurchaseDates(platform::today());
        if (modes_->count() > 0)
            modes_->setCurrentIndex(0);
        amount_->setText(budget::Money().toPlainText(separator()));
        amount_->setCursorPosition(0);
        heading_->setText(NewExpense);
        description_->clear();
        {
            const QSignalBlocker blocker(categories_);
            categories_->setCurrentRow(categories_->count() > 0 ? 0 : -1);
        }
        categories_->setFocus();
        budget::session().searchListsStale = true;
        workspace_.refreshSearchLists();
        selectCategory();
        workspace_.discardFollowUp();
    } catch (const std::exception& error) {
        platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::Ok,
                                    QStringLiteral("ERROR"), describe(error));
        amount_->setFocus();
    }
}

void Form2::AjouterCategorie()
{
    const QString answer =
        platform::dialogs().prompt(this, QStringLiteral("Please insert a new category."), QStringLiteral("Add a new category"), {});
    const NameResult result = addCategoryNamed(db(), answer);
    if (result.outcome == NameOutcome::Added) {
        const int row = sortedPosition(items(categories_), answer);
        {
            const QSignalBlocker blocker(categories_);
            categories_->insertItem(row, answer);
            categories_->setCurrentRow(row);
        }
        selectCategory();
        categories_->setFocus();
    } else if (const std::optional<Notice> notice = categoryNotice(result)) {
        platform::dialogs().message(this, notice->icon, platform::MessageButtons::Ok, notice->title, notice->text);
    }
}

void Form2::AjouterMode()
{
    const QString answer = platform::dialogs().prompt(this, QStringLiteral("Please insert a new payment mode."),
                                                      QStringLiteral("Add a new payment mode"), {});
    const NameResult result = addModeNamed(db(), answer);
    if (result.outcome == NameOutcome::Added) {
        const int row = sortedPosition(items(modes_), answer);
        modes_->insertItem(row, answer);
        modes_->setCurrentIndex(row);
    } else if (const std::optional<Notice> notice = modeNotice(result)) {
        platform::dialogs().message(this, notice->icon, platform::MessageButtons::Ok, notice->title, notice->text);
    }
}

void Form2::EffacerCategorie()
{
    const QListWidgetItem* item = categories_->currentItem();
    if (categories_->count() == 0 || !item)
        return;
    const QString category = item->text();
    if (!platform::dialogs().askYesNo(this, Information, eraseCategoryQuestion(category)))
        return;
    try {
        budget::deleteCategory(db(), category);
        {
            const QSignalBlocker blocker(categories_);
            delete categories_->takeItem(categories_->row(item));
        }
        if (categories_->count() > 0)
            selectFirstCategory();
    } catch (const std::exception& error) {
        platform::dialogs().information(this, Information, describe(error));
    }
}

void Form2::EffacerMode()
{
    if (modes_->count() == 0 || modes_->currentIndex() < 0)
        return;
    const QString mode = modes_->currentText();
    if (!platform::dialogs().askYesNo(this, Information, eraseModeQuestion(mode)))
        return;
    try {
        budget::deleteMode(db(), mode);
        fillModes();
        if (modes_->count() > 0)
            modes_->setCurrentIndex(0);
    } catch (const std::exception& error) {
        platform::dialogs().information(this, Information, describe(error));
    }
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool released = type == QEvent::KeyRelease && !key->isAutoRepeat();
        if (watched == categories_ && released) {
            if (key->key() == Qt::Key_Insert)
                AjouterCategorie();
            else if (key->key() == Qt::Key_Delete)
                EffacerCategorie();
        } else if (watched == modes_ && released) {
            if (isEnter(key))
                amount_->setFocus();
            else if (key->key() == Qt::Key_Insert)
                AjouterMode();
            else if (key->key() == Qt::Key_Delete)
                EffacerMode();
        } else if (watched == purchaseDate_ && type == QEvent::KeyPress && !purchaseDate_->currentText().isEmpty()) {
            // With a date shown, Enter opens the calendar and typed characters
            // are discarded; arrow keys still choose the date type.
            if (isEnter(key)) {
                openCalendar();
                return true;
            }
            if (!key->text().isEmpty())
                return true;
        } else if (watched == stores_ && type == QEvent::KeyPress && isEnter(key) && !stores_->currentText().isEmpty()) {
            cities_->setFocus();
            return true;
        } else if (watched == cities_ && type == QEvent::KeyPress && isEnter(key) && !cities_->currentText().isEmpty()) {
            description_->setFocus();
            return true;
        }
    } else if (type == QEvent::MouseButtonRelease && watched == categories_->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            categoryMenu_->popup(mouse->globalPosition().toPoint());
    } else if (type == QEvent::FocusIn && watched == description_) {
        description_->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace expenses

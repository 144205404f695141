#pragma once

#include "expenses/ExpenseSaving.h"
#include "platform/Workspace.h"

#include <QDate>
#include <optional>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace platform {
struct Session;
}

namespace platform {
class AmountEdit;
}

namespace expenses {

// The expense entry window: the user composes one expense (category, purchase
// date, payment mode, amount; store, city and description optional) and
// saves it in the session's budget. Its purchase-date list also chooses the
// session's date format.
//
// Its sources: Form2.cpp (state, activation, category and date), Form2Layout.cpp
// (the controls), Form2Keys.cpp (keyboard and mouse), Form2Commands.cpp (save,
// categories, payment modes, stores and cities); its drop-down lists are
// EntryLists; its button pictures come from platform/Pictures.
class Form2 : public QWidget,
              public platform::WorkingWindow,
              public platform::CalendarClient,
              public platform::ExpenseEditor {
    Q_OBJECT
public:
    // Fills the lists from the open budget; a refusal of the budget is thrown.
    Form2(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);

    void AjouterCategorie();
    void EffacerCategorie();
    void AjouterMode();
    void EffacerMode();
    void SaveExpense();
    // Opens the calendar on the purchase date, as Enter does in MaskAchat.
    void openCalendar();
    void openCalculator();
    // The purchase-date list shows `date` in the seven formats, the one of
    // the session's date format selected.
    void FillPurchaseDates(QDate date);
    // Refills the store and city lists and the payment mode for the selected category.
    void selectCategory();
    // Shows a stored expense for modification: the next save replaces it.
    void loadExpenseForModification(const budget::FoundExpense& expense) override;

    // Brings the menus and the status line up to date. The main window
    // closes the windows that may not stay open beside it and enables the
    // entries of its own commands while it is active (see install).
    void activated() override;
    QDate calendarDate() const override;
    void setCalendarDate(QDate date) override;
    std::optional<QPoint> calendarPosition() const override;

    // The window has one size, the one its controls need in the fonts of the
    // moment: its frame inside the main window never cuts it.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillModes();
    void selectFirstCategory();
    void dateTypeChosen(int index);
    // `whose` names the field in the refusal of a control character ("your store name").
    void addStoreOrCity(QComboBox* list, const QString& message, const QString& title, const QString& tooLong,
                        const QString& whose);
    void refuseControlCharacter(const QString& whose, QWidget* field);
    void refillAll(QComboBox* list, bool stores);
    void chooseFromAll(QComboBox* all, QComboBox* list);
    ExpenseDraft draft() const;

    platform::Workspace& workspace_;
    platform::Session& session_;
    std::optional<budget::FoundExpense> modifying_; // the stored expense being modified, as it was read

    QLabel* heading_ = nullptr;        // Label1
    QListWidget* categories_ = nullptr; // List1
    QComboBox* purchaseDate_ = nullptr; // MaskAchat
    QComboBox* modes_ = nullptr;        // ComboMode
    platform::AmountEdit* amount_ = nullptr; // TxtMontant
    QPushButton* save_ = nullptr;       // BtnEnregistrer
    QComboBox* stores_ = nullptr;       // Combo1
    QComboBox* allStores_ = nullptr;    // Combo3
    QComboBox* cities_ = nullptr;       // Combo2
    QComboBox* allCities_ = nullptr;    // Combo4
    QPlainTextEdit* description_ = nullptr; // Text2
    QMenu* categoryMenu_ = nullptr;     // the pop-up menu of List1
};

} // namespace expenses

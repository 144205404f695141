#pragma once

#include "budget/Changes.h"
#include "budget/ExpenseSearch.h"
#include "platform/Workspace.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;

namespace platform {
struct Session;
}

namespace platform {
class AmountEdit;
}

namespace search {

enum class RangeKind;

// The search window: the user states which expenses to look for (a range of
// purchase dates, a range of amounts, three keywords, the categories and
// payment modes that occur under those criteria) and in which order to list
// them. Its lists follow every change of the other criteria and of the
// budget's expenses. It also renames (and merges) a category or a payment
// mode clicked in its lists.
//
// Its sources: Form1.cpp (criteria, lists, search, activation),
// Form1Layout.cpp (the controls), Form1Rename.cpp (renaming).
class Form1 : public QWidget,
              public platform::WorkingWindow,
              public platform::CalendarClient,
              public platform::SearchListsOwner {
    Q_OBJECT
public:
    // Sets every criterion to its default and fills the lists; a refusal of
    // the budget is thrown.
    Form1(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);

    void refillLists() override;
    bool refreshListsIfStale() override;
    // Whether the expenses changed since the window was last the active one.
    bool listsStale() const { return stale_; }
    void RecomputeSearchRange();
    // Lists what the criteria find in the results window.
    void RunSearch();
    // Opens the calendar on the end date.
    void openCalendar();

    // The criteria as a query; with `names` false the checked categories and
    // payment modes are left out (what the lists are filled under).
    budget::ExpenseQuery criteria(bool names = true) const;
    // Every name of the category list, and of the payment-mode list, in list order.
    QStringList listedCategories() const;
    QStringList listedModes() const;

    // Renaming: the next click on a name of either list renames it.
    void startRenaming();
    bool renameMode() const { return renameMode_; }
    void endRenaming();

    void activated() override;
    void deactivated() override;
    QDate calendarDate() const override;
    void setCalendarDate(QDate date) override;
    std::optional<QPoint> calendarPosition() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setDefaults();
    RangeKind selectedRange() const;
    int selectedCount() const;
    void counterMoved(int option);
    void allDatesToggled(bool checked);
    void allAmountsToggled(bool checked);
    void checkAmountOrder();
    // The lists follow the keywords if they changed since the last refill.
    void keywordsSettled();
    // Runs a refill that waits (for a pause in typing, or for a click to end) now.
    void settleLists();
    void controlLeft(QObject* control, Qt::FocusReason reason);
    void showCounterFocus(QObject* bar, bool focused);
    void listClicked(QListWidget* list, QListWidgetItem* item);
    // What a list does with a mouse or key event in rename mode; true when
    // the event is taken.
    void renameGuarded(QListWidget* list, QListWidgetItem* item);
    bool renameEvent(QObject* watched, QEvent* event);
    void showDates();
    void restoreDefaults();
    bool isActiveWorkingWindow() const;
    // A committed change of the budget: the lists follow the expenses.
    void budgetChanged(budget::Changes changes);

    platform::Workspace& workspace_;
    platform::Session& session_;
    bool active_ = false;
    bool stale_ = false;
    bool renameMode_ = false;
    bool checkingAmounts_ = false;

    QDate searchFrom_;
    QDate searchTo_;
    std::optional<std::pair<QDate, QDate>> savedRange_; // while "Take all the dates" is checked
    QStringList lastKeywords_;                          // the keywords the lists were last filled under
    QTimer* keywordPause_ = nullptr;  // runs while a keyword is being typed
    QTimer* pendingRefill_ = nullptr; // runs while a refill waits for a mouse button's release

    QListWidget* categories_ = nullptr; // List1
    QListWidget* modes_ = nullptr;      // List2
    QCheckBox* allDates_ = nullptr;     // Check3
    QLineEdit* from_ = nullptr;         // De
    QLineEdit* to_ = nullptr;           // MaskAchat
    QToolButton* calendar_ = nullptr;   // Command4
    QRadioButton* days_ = nullptr;      // Option3(0)
    QRadioButton* months_ = nullptr;    // Option3(2)
    QRadioButton* years_ = nullptr;     // Option3(3)
    QScrollBar* dayCount_ = nullptr;    // VScroll1
    QScrollBar* monthCount_ = nullptr;  // VScroll2
    QScrollBar* yearCount_ = nullptr;   // VScroll4
    QLabel* dayLabel_ = nullptr;        // Label7
    QLabel* monthLabel_ = nullptr;      // Label12
    QLabel* yearLabel_ = nullptr;       // Label8
    QCheckBox* allAmounts_ = nullptr;   // Check4
    platform::AmountEdit* lowest_ = nullptr;  // Text1
    platform::AmountEdit* highest_ = nullptr; // Text2
    QLineEdit* description_ = nullptr;  // Text3
    QLineEdit* store_ = nullptr;        // Text4
    QLineEdit* city_ = nullptr;         // Text5
    QRadioButton* increasing_ = nullptr; // Option1
    QRadioButton* decreasing_ = nullptr; // Option2
    QComboBox* order_ = nullptr;        // Combo1
    QPushButton* search_ = nullptr;     // Command1
    QPushButton* defaults_ = nullptr;   // Command2
};

} // namespace search

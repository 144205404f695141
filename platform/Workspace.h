#pragma once

#include "budget/ExpenseSearch.h"

#include <QDate>
#include <QFlags>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

// A working window inside the main window, by the name its subsystem
// registers it under. Each subsystem declares the names of its own windows
// in its Install.h and names another's by its text: this layer lists none.
using WindowId = QString;

// The requests of one subsystem that a window of another answers (see
// Workspace); a window declares what it offers when it is registered.
enum class Offer : unsigned {
    SearchLists = 0x1,    // SearchListsOwner
    Results = 0x2,        // ResultsOwner
    ExpenseEditing = 0x4, // ExpenseEditor
    Calendar = 0x8,       // CalendarService
};
Q_DECLARE_FLAGS(Offers, Offer)
Q_DECLARE_OPERATORS_FOR_FLAGS(Offers)

class CalendarClient;

// The five texts of the statistics line under the results (Label2 to Label6).
using StatisticsTexts = std::array<QString, 5>;
// Writes the statistics line of found expenses.
using StatisticsWriter = std::function<StatisticsTexts(const budget::SearchStatistics&)>;
// The statistics line of found expenses: "Minimum : 2.50$", "Maximum : ",
// "Average : ", "Total : " with amounts in the display form, then
// "Expense count : 3"; a search and a drill-down of the follow-up alike.
StatisticsTexts statisticsTexts(const budget::SearchStatistics& statistics, QChar decimalSeparator);

// What the main window offers the working windows. It alone creates, shows,
// hides and closes them; a closed window is destroyed and built afresh when
// next shown, a hidden one keeps its state.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The window when it exists (shown or hidden), else nullptr.
    virtual QWidget* findWindow(WindowId id) const = 0;
    virtual void showWindow(WindowId id) = 0;
    virtual void hideWindow(WindowId id) = 0;
    virtual void closeWindow(WindowId id) = 0;
    // The window, built hidden when it does not exist yet; nullptr when it
    // cannot be built (a refusal of the budget is thrown).
    virtual QWidget* ensureWindow(WindowId id) = 0;
    // The window registered as offering `offer`; empty when none is.
    virtual WindowId windowOffering(Offer offer) const = 0;

    // Menu entries and menus, by object name.
    virtual void setMenuEnabled(const QString& objectName, bool enabled) = 0;
    virtual void setMenuVisible(const QString& objectName, bool visible) = 0;
    // Opens a menu of the menu bar as a pop-up menu at a point of the screen.
    virtual void popUpMenu(const QString& objectName, QPoint globalPosition) = 0;

    // The status line of totals; the main window also keeps it up to date
    // with the budget's changes by itself.
    virtual void refreshStatusTotals() = 0;
    virtual void showStatusLine(const QString& text) = 0;
    // Writes and shows the statistics line; refreshStatusTotals hides it.
    virtual void showStatistics(const StatisticsTexts& texts) = 0;

    // What crosses from one subsystem to another, through the windows that
    // offer it (below); each builds its window, hidden, when needed. Views
    // of the budget follow its change notices themselves (budget::Changes):
    // no window asks another to refresh after a write.
    // The search window's lists follow the criteria and the budget again
    // (after a change of the date format).
    virtual void refreshSearchLists();
    // When the budget's expenses changed since the search window was last
    // the active one, refreshes its lists and answers true; otherwise (or
    // without a search window) false.
    virtual bool refreshSearchListsIfStale();
    // Lists the expenses of `query` in the results window with the statistics
    // line that `statistics` writes. False (and no results window) when none
    // is found; a refusal of the budget is thrown.
    virtual bool openResults(const budget::ExpenseQuery& query, const StatisticsWriter& statistics);
    // Loads a stored expense into the entry window for modification and
    // shows that window.
    virtual void modifyExpense(const budget::FoundExpense& expense);
    // Shows the calendar pop-up serving `client`'s date field, at the
    // client's place for it; any window may ask.
    virtual void showCalendarFor(CalendarClient& client);
    virtual void clearToolbarHighlight() = 0;
    // Writes the options file (the date format chosen in the entry window).
    virtual void saveOptions() = 0;

    // The main window, owner of dialogs.
    virtual QWidget* mainWidget() = 0;
};

// A window with a date field that the calendar pop-up serves.
class CalendarClient {
public:
    virtual ~CalendarClient() = default;
    // The field's date, or an invalid date when it holds none.
    virtual QDate calendarDate() const = 0;
    virtual void setCalendarDate(QDate date) = 0;
    // Where the pop-up opens inside the main window's client area, in
    // pixels; nullopt leaves it where the main window puts it.
    virtual std::optional<QPoint> calendarPosition() const { return std::nullopt; }
};

// The calendar pop-up: it starts on the client's date and writes every date
// picked into the client's field.
class CalendarService {
public:
    virtual ~CalendarService() = default;
    virtual void serve(CalendarClient& client) = 0;
};

// The search window: its lists of categories and payment modes follow the
// criteria and the budget.
class SearchListsOwner {
public:
    virtual ~SearchListsOwner() = default;
    // Fills the lists again from the criteria and the budget.
    virtual void refillLists() = 0;
    // Refreshes the lists when they went stale (see Workspace); false otherwise.
    virtual bool refreshListsIfStale() = 0;
};

// The results window.
class ResultsOwner {
public:
    virtual ~ResultsOwner() = default;
    virtual bool openResults(const budget::ExpenseQuery& query, const StatisticsWriter& statistics) = 0;
};

// What the program says of an expense under modification, in the message
// that hands it to the entry window and in the status line while that
// window shows it: it stays stored as it was until its new version is saved.
inline const QString ModificationPendingText =
    QStringLiteral("Save this expense to record your changes; until then it stays as it was.");

// The entry window, which also modifies stored expenses.
class ExpenseEditor {
public:
    virtual ~ExpenseEditor() = default;
    virtual void loadExpenseForModification(const budget::FoundExpense& expense) = 0;
};

} // namespace platform

namespace platform {

// A working window that follows activation inside the main window: the main
// window calls these when the window becomes or stops being the active one.
class WorkingWindow {
public:
    virtual ~WorkingWindow() = default;
    virtual void activated() {}
    virtual void deactivated() {}
};

} // namespace platform

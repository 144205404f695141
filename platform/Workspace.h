#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace platform {

// The working windows that live inside the main window.
enum class WindowId {
    Search,         // Form1
    ExpenseEntry,   // Form2
    Results,        // Form3
    Income,         // frmRevenus
    ManualPlanning, // Planification
    AutoPlanning,   // Automatique
    FollowUp,       // SuiviCumul
    Calendar,       // Calendrier
};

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

    // Menu entries and menus, by object name.
    virtual void setMenuEnabled(const QString& objectName, bool enabled) = 0;
    virtual void setMenuVisible(const QString& objectName, bool visible) = 0;

    virtual void refreshStatusTotals() = 0;
    virtual void showStatusLine(const QString& text) = 0;
    virtual void refreshSearchLists() = 0;
    // Closes the follow-up and brings its months back to the current month.
    virtual void discardFollowUp() = 0;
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

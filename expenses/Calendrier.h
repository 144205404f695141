#pragma once

#include "platform/Session.h"
#include "platform/Workspace.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QCalendarWidget;

namespace expenses {

// The calendar pop-up serving the date field of another window, the one that
// the session's calendarTarget names when the pop-up is built. It starts on
// the field's date, writes every date the user picks straight into the field,
// and closes on a click, on Enter and when it stops being the active window.
class Calendrier : public QWidget, public platform::WorkingWindow {
    Q_OBJECT
public:
    Calendrier(platform::Workspace& workspace, const platform::Session& session, QWidget* parent = nullptr);

    void deactivated() override;

    // Where the pop-up opens inside the main window's client area, in pixels.
    static std::optional<QPoint> openingPosition(platform::CalendarTarget target);
    static platform::WindowId targetWindow(platform::CalendarTarget target);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::CalendarClient* client() const;
    void dateChanged();
    void pageChanged(int year, int month);
    void closeSoon();

    platform::Workspace& workspace_;
    platform::CalendarTarget target_;
    QCalendarWidget* calendar_ = nullptr;
    bool placed_ = false;
    bool closing_ = false;
};

} // namespace expenses

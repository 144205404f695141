#pragma once

#include "platform/Workspace.h"

#include <QPointer>
#include <QWidget>

class QCalendarWidget;

namespace expenses {

// The calendar pop-up, a service any window with a date field asks for
// (platform::Workspace::showCalendarFor). It starts on the field's date,
// opens at the client's place for it, writes every date the user picks
// straight into the field, and closes on a click, on Enter and when it stops
// being the active window. Shown without a client, it starts on today and
// writes nowhere.
class Calendrier : public QWidget, public platform::WorkingWindow, public platform::CalendarService {
    Q_OBJECT
public:
    explicit Calendrier(platform::Workspace& workspace, QWidget* parent = nullptr);

    void serve(platform::CalendarClient& client) override;
    // The window it serves while that window exists, else nullptr.
    platform::CalendarClient* client() const;

    void deactivated() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDate(QDate date);
    void dateChanged();
    void pageChanged(int year, int month);
    void closeSoon();

    platform::Workspace& workspace_;
    platform::CalendarClient* client_ = nullptr;
    QPointer<QObject> clientWindow_; // the client, as a window that may go
    QCalendarWidget* calendar_ = nullptr;
    bool placed_ = false;
    bool closing_ = false;
};

} // namespace expenses

#include "expenses/Calendrier.h"

#include "platform/Guarded.h"
#include "expenses/Install.h"
#include "platform/Services.h"
#include "platform/Twips.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace expenses {

Calendrier::Calendrier(platform::Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("Calendrier"));
    setWindowFlags(Qt::FramelessWindowHint);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("Calendar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    // The designed size is the least it takes: the month's name, the day
    // names and the six weeks show whole in the fonts of the moment.
    const QSize designed(platform::twipsToPixels(4515), platform::twipsToPixels(2385));
    setFixedSize(calendar_->sizeHint().expandedTo(designed));

    showDate(platform::today());

    // The chosen date goes into a window that may read the budget with it.
    platform::connectGuarded(calendar_, &QCalendarWidget::selectionChanged, this,
                             QStringLiteral("The date chosen in the calendar could not be used."),
                             [this] { dateChanged(); });
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &Calendrier::pageChanged);
    connect(calendar_, &QCalendarWidget::clicked, this, &Calendrier::closeSoon);
    connect(calendar_, &QCalendarWidget::activated, this, &Calendrier::closeSoon);
    // Enter goes no further than the pop-up.
    calendar_->installEventFilter(this);
    for (QWidget* child : calendar_->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void Calendrier::showDate(QDate date)
{
    const QSignalBlocker blocker(calendar_);
    calendar_->setSelectedDate(date);
    calendar_->setCurrentPage(date.year(), date.month());
}

void Calendrier::serve(platform::CalendarClient& client)
{
    client_ = &client;
    clientWindow_ = dynamic_cast<QObject*>(&client);
    const QDate date = client.calendarDate();
    showDate(date.isValid() ? date : platform::today());
}

platform::CalendarClient* Calendrier::client() const { return clientWindow_ ? client_ : nullptr; }

void Calendrier::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    const platform::CalendarClient* field = client();
    if (const std::optional<QPoint> position = field ? field->calendarPosition() : std::nullopt) {
        // Inside the main window the pop-up is framed by its sub-window.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        frame->move(*position);
    }
}

void Calendrier::dateChanged()
{
    if (platform::CalendarClient* field = client())
        field->setCalendarDate(calendar_->selectedDate());
}

void Calendrier::pageChanged(int year, int month)
{
    // Another month or year chosen with the selectors keeps the day.
    const QDate selected = calendar_->selectedDate();
    const QDate first(year, month, 1);
    if (!first.isValid() || (selected.year() == year && selected.month() == month))
        return;
    calendar_->setSelectedDate(QDate(year, month, std::min(selected.day(), first.daysInMonth())));
}

void Calendrier::deactivated() { closeSoon(); }

void Calendrier::closeSoon()
{
    if (closing_)
        return;
    closing_ = true;
    // Closing destroys the pop-up: leave the event that asked for it first.
    QTimer::singleShot(0, this, [this] {
        platform::runReportingFailures(this, [this] { workspace_.closeWindow(CalendarWindow); });
    });
}

bool Calendrier::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            closeSoon();
            // The part that has the key first takes what was typed into it
            // (a date typed over the days, a year); the key goes no further
            // than the calendar.
            return watched == calendar_;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace expenses

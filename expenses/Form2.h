#pragma once

#include "platform/Workspace.h"

#include <QDate>
#include <QWidget>

namespace expenses {

// The expense entry window.
class Form2 : public QWidget, public platform::WorkingWindow, public platform::CalendarClient {
    Q_OBJECT
public:
    explicit Form2(platform::Workspace& workspace, QWidget* parent = nullptr);

    void AjouterCategorie();
    void EffacerCategorie();
    void AjouterMode();
    void EffacerMode();
    void SaveExpense();
    // Opens the calendar on the purchase date, as Enter does in MaskAchat.
    void openCalendar();
    void FillPurchaseDates(QDate date);

    void activated() override;
    void deactivated() override;
    QDate calendarDate() const override;
    void setCalendarDate(QDate date) override;

private:
    platform::Workspace& workspace_;
    QDate purchaseDate_;
};

} // namespace expenses

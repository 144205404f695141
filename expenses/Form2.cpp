#include "expenses/Form2.h"

namespace expenses {

Form2::Form2(platform::Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("Form2"));
}

void Form2::AjouterCategorie() {}
void Form2::EffacerCategorie() {}
void Form2::AjouterMode() {}
void Form2::EffacerMode() {}
void Form2::SaveExpense() {}
void Form2::openCalendar() {}
void Form2::FillPurchaseDates(QDate date) { purchaseDate_ = date; }
void Form2::activated() {}
void Form2::deactivated() {}
QDate Form2::calendarDate() const { return purchaseDate_; }
void Form2::setCalendarDate(QDate date) { FillPurchaseDates(date); }

} // namespace expenses

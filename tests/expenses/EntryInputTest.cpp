// The entry window under a user's hands: the mouse wheel, a date typed into
// the calendar, the Tab key.

#include "Form2Fixture.h"

#include "budget/Dates.h"
#include "expenses/Install.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>


namespace {

// A turn of the mouse wheel over `widget`, delivered as the desktop
// delivers it (the application decides who takes the focus).
void turnWheel(QWidget* widget, int notches)
{
    const QPointF local = QRectF(widget->rect()).center();
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}

} // namespace

class EntryInputTest : public CalendrierTest {
protected:
    void openActive()
    {
        open();
        workspace.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.area));
    }
};

TEST_F(EntryInputTest, TheWheelOverAListWithoutTheFocusChangesNothing)
{
    standardBudget();
    addExpense("Auto", QDate(2026, 1, 5), "30", "Garage", "Nice");
    addExpense("Auto", QDate(2026, 1, 6), "30", "Tyres", "Nizza");
    openActive();
    list->setFocus();
    const QString format = session.dateFormat;
    for (const char* name : {"ComboMode", "MaskAchat", "Combo1", "Combo2", "Combo3", "Combo4"}) {
        auto* box = child<QComboBox>(name);
        const int before = box->currentIndex();
        turnWheel(box, 1);
        turnWheel(box, -1);
        turnWheel(box, 1);
        EXPECT_EQ(box->currentIndex(), before) << name;
        EXPECT_EQ(QApplication::focusWidget(), list) << name;
    }
    EXPECT_EQ(session.dateFormat, format);
    EXPECT_EQ(workspace.count("saveOptions"), 0);

    // With the focus, the wheel chooses as usual.
    modes->setFocus();
    turnWheel(modes, 1);
    EXPECT_EQ(modes->currentText(), "Cash");
}

TEST_F(EntryInputTest, ADateTypedIntoTheCalendarIsTheDateWrittenBack)
{
    open();
    form->FillPurchaseDates(QDate(2026, 3, 5));
    form->openCalendar();
    ASSERT_NE(calendar(), nullptr);
    auto* days = calendar()->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // Typed over the days in the order of the locale's dates (month, day,
    // year here); a part moves on to the next when complete, or with Right.
    QTest::keyClicks(days, "4");
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClicks(days, "202027");
    // The pop-up goes at the press; the release comes later, elsewhere.
    QTest::keyPress(days, Qt::Key_Return);
    settle();
    EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow), nullptr);
    EXPECT_EQ(form->calendarDate(), QDate(2027, 4, 20));
    EXPECT_EQ(date->currentText(), "2027-04-20");
}

TEST_F(EntryInputTest, TabWalksTheControlsInReadingOrder)
{
    standardBudget();
    openActive();
    list->setFocus();
    const QStringList readingOrder = {"List1",    "Command5_0", "Command5_1",     "MaskAchat", "Command1",
                                      "ComboMode", "Command4_0", "Command4_1",    "TxtMontant", "BtnEnregistrer",
                                      "Command3", "Combo1",     "Combo3",         "AjoutStore", "Combo2",
                                      "Combo4",   "AjoutCity",  "Text2"};
    QStringList forward;
    for (int step = 0; step < readingOrder.size(); ++step) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        forward << focus->objectName();
        // A stop is a control the user sees whole: no sibling lies over it.
        EXPECT_TRUE(testing_support::coveringSiblings(focus).isEmpty()) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(forward, readingOrder);
    EXPECT_EQ(QApplication::focusWidget(), list); // round again

    QStringList backward;
    for (int step = 0; step < readingOrder.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(backward, readingOrder);
}

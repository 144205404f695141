// An Enter that closes a dialog opened from the entry window is released
// wherever the focus is once the dialog has gone, often the amount box. That
// release must not save an expense nobody confirmed.

#include "Form2Fixture.h"
#include "expenses/Install.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTableView>


class EntryEnterTest : public CalendrierTest {
protected:
    void openActive()
    {
        open();
        activate();
    }
    void activate()
    {
        workspace.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.area));
    }

    // The release of an Enter pressed elsewhere, delivered as the desktop
    // does: to the widget that has the focus.
    static void releaseEnterInTheFocus()
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(focus, &release);
    }

    // The release lands in the amount box and changes nothing: no row, no dialog.
    void expectTheReleaseIgnored()
    {
        ASSERT_EQ(QApplication::focusWidget(), amount);
        const int rows = expenseCount();
        const std::size_t dialogsShown = dialogs.shown.size();
        releaseEnterInTheFocus();
        EXPECT_EQ(expenseCount(), rows);
        EXPECT_EQ(dialogs.shown.size(), dialogsShown) << dialogs.messageTexts().join('|').toStdString();
    }
};

TEST_F(EntryEnterTest, RefusalsAppearOnce)
{
    addCategory("Food");
    addMode("Cash");
    openActive();
    for (const QString& text : {QStringLiteral("0.00"), QString()}) {
        amount->setText(text);
        amount->setFocus();
        dialogs.shown.clear();
        QTest::keyClick(amount, Qt::Key_Return);
        ASSERT_EQ(dialogs.shown.size(), 1u) << text.toStdString();
        // The message is closed with Enter; its release comes back here.
        expectTheReleaseIgnored();
    }
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

TEST_F(EntryEnterTest, TheModePromptPathStoresNothing)
{
    addCategory("Food");
    openActive();
    amount->setFocus();
    QTest::keyClicks(amount, "1250");
    dialogs.promptAnswers = {"Cash"};
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_EQ(dialogs.messageTexts(), QStringList{"Please add a payment mode."});
    EXPECT_EQ(modes->currentText(), "Cash");
    // The prompt is answered with Enter; its release comes back here.
    expectTheReleaseIgnored();
    EXPECT_EQ(expenseCount(), 0);
}

TEST_F(EntryEnterTest, TheCalculatorsMessage)
{
    addCategory("Food");
    addMode("Cash");
    openActive();
    amount->setFocus();
    QTest::keyClicks(amount, "1250");
    dialogs.modalHandlers.push_back([](QDialog& calculator) {
        QTest::keyClicks(&calculator, "9999999");
        QTest::keyPress(&calculator, Qt::Key_Return); // too large: a message, closed with Enter
        return calculator.result();
    });
    QTest::mouseDClick(amount, Qt::LeftButton);
    ASSERT_EQ(dialogs.messageTexts(), QStringList{"Your amount is too large."});
    // The focus is back in the amount box, as after any closed dialog.
    activate();
    amount->setFocus();
    expectTheReleaseIgnored();
    EXPECT_EQ(amount->text(), "12.50");
}

TEST_F(EntryEnterTest, TheCalendar)
{
    addCategory("Food");
    addMode("Cash");
    openActive();
    amount->setFocus();
    QTest::keyClicks(amount, "1250");
    form->openCalendar(); // as the menu entry does, the focus being in the amount box
    ASSERT_NE(calendar(), nullptr);
    QTest::keyPress(calendar()->findChild<QTableView*>(), Qt::Key_Return);
    settle();
    ASSERT_EQ(workspace.findWindow(expenses::CalendarWindow), nullptr);
    expectTheReleaseIgnored();
}

// A fast typist starts the next expense before the Enter that saves this one
// is released: the keys typed meanwhile go to the next expense, in order,
// and the expense saved holds the amount typed before the Enter.
TEST_F(EntryEnterTest, KeysTypedWhileTheEnterSavesGoToTheNextExpense)
{
    addCategory("Food");
    addCategory("Rent");
    addMode("Cash");
    openActive();
    const auto saveTyping = [this](const char* digits, const char* typedBeforeTheRelease) {
        amount->setFocus();
        QTest::keyClicks(amount, digits);
        QTest::keyPress(amount, Qt::Key_Return);
        QTest::keyClicks(amount, typedBeforeTheRelease);
        QTest::keyRelease(amount, Qt::Key_Return);
    };
    // A letter selects the next expense's category.
    saveTyping("250", "r");
    EXPECT_EQ(value("SELECT group_concat(Montant) FROM \"Dépenses\""), QStringLiteral("25000"));
    EXPECT_EQ(QApplication::focusWidget(), list);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Rent");

    // Digits are not added to the amount being saved.
    saveTyping("100", "1000");
    EXPECT_EQ(value("SELECT Montant FROM \"Dépenses\" WHERE Montant <> 25000"), QStringLiteral("10000"));
    EXPECT_EQ(amount->text(), "0.00");
}

// A save through the real main window: the entry window, the planning
// message and the status line meet here.
#include "AppFixtures.h"

#include "platform/AmountEdit.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace app_testing;

TEST(ExpenseSave, SavingRefreshesTheStatusLineAfterThePlanningMessage)
{
    AppEnvironment env;
    // The inner block ends the Database before the window opens the same file.
    const QString path = env.makeBudget(env.file(QStringLiteral("home.bgd")));
    {
        budget::Database db = budget::openBudget(path);
        db.exec(QStringLiteral("INSERT INTO Mode VALUES ('Cash'), ('Visa')"));
        // Amounts are stored in ten-thousandths, as the expected texts show. The maximum of
        // 1000000 reads as 100.00$.
        db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois, MessMaxMois)"
                               " VALUES ('Food', 800000, 1000000, 'Stop buying food!')"));
        // Before the save, March's Food spending is 900000 (90.00$), and the January row only
        // counts toward the yearly total.
        db.exec(QStringLiteral("INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-02', 900000, 'Cash', NULL, NULL, NULL),"
                               " ('Food', '2026-01-02', 100000, 'Cash', NULL, NULL, NULL)"));
        db.exec(QStringLiteral("INSERT INTO Revenus VALUES ('Work', NULL, '2026-03-01', 20000000)"));
    }
    auto main = env.makeMainWindow();
    main->show();
    // Scripted answer for the file dialog that OuvrirBase opens.
    env.dialogs.fileAnswers = {path};
    trigger(*main, "OuvrirBase");
    auto* form = main->findChild<QWidget*>(QStringLiteral("Form2"));
    ASSERT_NE(form, nullptr);

    auto* amount = form->findChild<platform::AmountEdit*>(QStringLiteral("TxtMontant"));
    // These keys give 15.00, which is saved as 150000. March's Food total becomes 900000 + 150000
    // = 1050000 (105.00$), above the 100.00$ maximum, so the planning message appears.
    QTest::keyClicks(amount, "1500");
    QString heading, message, planned, realised;
    env.dialogs.modalHandlers.push_back([&](QDialog& window) {
        heading = window.findChild<QLabel*>(QStringLiteral("Label1"))->text();
        message = window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        planned = window.findChild<QLabel*>(QStringLiteral("Label2_0"))->text();
        realised = window.findChild<QLabel*>(QStringLiteral("Label2_1"))->text();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        return window.result();
    });
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BtnEnregistrer")), Qt::LeftButton);

    EXPECT_EQ(heading, "Exceeded : Food");
    EXPECT_EQ(message, "Stop buying food!");
    EXPECT_EQ(planned, "Amount planned for the current category : 100.00$");
    EXPECT_EQ(realised, "Amount realised for the current category : 105.00$");
    EXPECT_EQ(env.dialogs.beeps, 1);

    budget::Database check = budget::openBudget(path);
    budget::Statement saved = check.prepare(QStringLiteral(
        "SELECT DateAchat, Montant, ModePaiement, Commerce IS NULL FROM \"Dépenses\" WHERE Montant = 150000"));
    ASSERT_TRUE(saved.next());
    // No date or mode was chosen, so the expense takes 15 March 2026, the environment's day, and
    // the Cash mode. The empty shop is stored as NULL.
    EXPECT_EQ(saved.text(0), "2026-03-15");
    EXPECT_EQ(saved.text(2), "Cash");
    EXPECT_EQ(saved.integer(3), 1);

    auto* status = main->findChild<QWidget*>(QStringLiteral("Status1"))->findChild<QLabel*>(QStringLiteral("Label1"));
    // Yearly total: 100000 + 900000 + 150000 = 1150000, read as 115.00$. The two halves are joined
    // by nine spaces, and the month name is in capitals.
    EXPECT_EQ(status->text(), QStringLiteral("Yearly expenses / income : 115.00$ / 2000.00$") + QString(9, ' ')
                                  + QStringLiteral("Expenses / income of MARCH : 105.00$ / 2000.00$"));
    // After the save, the amount box is back to 0.00.
    EXPECT_EQ(amount->text(), "0.00");
}

// The main window's shortcuts reach it from the amount box, which keeps
// the control keys from its text.
TEST(ExpenseSave, CtrlQQuitsFromTheAmountBox)
{
    AppEnvironment env;
    auto main = openInMainWindow(env, QStringLiteral("home.bgd"), {});
    ASSERT_NE(main, nullptr);
    auto* form = main->findChild<QWidget*>(QStringLiteral("Form2"));
    ASSERT_NE(form, nullptr);
    auto* amount = form->findChild<platform::AmountEdit*>(QStringLiteral("TxtMontant"));
    amount->setFocus();
    ASSERT_TRUE(amount->hasFocus());
    QTest::keyClick(amount, Qt::Key_Q, Qt::ControlModifier);
    // The amount box is unchanged, so no q was typed, and the quit was asked for exactly once.
    EXPECT_EQ(amount->text(), "0.00");
    EXPECT_EQ(env.quits, 1);
}

// Sums that cannot be read (an amount stored as words by another tool) are
// never shown as figures: the status line says why, and moving between
// windows, which refreshes it, goes on working.
TEST(ExpenseSave, AStatusLineThatCannotBeSummedSaysWhy)
{
    AppEnvironment env;
    // The amount 'twelve' is stored as text where a number is expected, so the yearly and monthly
    // sums cannot be computed.
    auto main = openInMainWindow(
        env, QStringLiteral("words.bgd"),
        QStringLiteral("INSERT INTO Mode VALUES ('Cash');"
                       "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food');"
                       "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-02', 'twelve', 'Cash', NULL, NULL, NULL)"));
    ASSERT_NE(main, nullptr);
    auto* status = main->findChild<QWidget*>(QStringLiteral("Status1"))->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_TRUE(status->text().contains(QStringLiteral("is damaged"))) << status->text().toStdString();
    EXPECT_FALSE(status->text().contains(QStringLiteral("Yearly")));

    // Each of these window changes refreshes the status line. It must keep saying the budget is
    // damaged and not fall back to figures.
    trigger(*main, "Revenues");
    trigger(*main, "Suivi");
    trigger(*main, "AfficherDep");
    EXPECT_TRUE(status->text().contains(QStringLiteral("is damaged"))) << status->text().toStdString();
}

// The follow-up and the income windows in the real main window: the
// drill-down into the results window with its statistics line, the months
// kept while hidden, and an income that brings the follow-up back to the
// current month.
#include "AppFixtures.h"

#include "budget/Dates.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "planning/SuiviCumul.h"
#include "platform/AmountEdit.h"
#include "search/Install.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace app_testing;
using testing_support::namedChild;

namespace {

// Each test opens a budget with three categories and four expenses in the main window, then shows
// the follow-up and keeps its grid; amounts are stored in ten-thousandths, so 125000 shows as
// 12.50$.
class FollowUpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = env.file(QStringLiteral("followup.bgd"));
        // Food has a monthly maximum of 2000000 while Rent and Car have 0; three expenses fall in
        // March 2026 and Car's only one in December 2025.
        main = openInMainWindow(env, QStringLiteral("followup.bgd"), QStringLiteral(
                    "INSERT INTO Mode VALUES ('Cash'), ('Visa');"
                    "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\", MontMaxMois) VALUES "
                    "('Food', 'Cash', 2000000), ('Rent', 'Visa', 0), ('Car', 'Cash', 0);"
                    "INSERT INTO \"Dépenses\" VALUES "
                    "('Food', '2026-03-02', 100000, 'Cash', 'Bread', 'Metro', 'Laval'),"
                    "('Food', '2026-03-10', 25000, 'Visa', NULL, NULL, NULL),"
                    "('Rent', '2026-03-01', 75000, 'Visa', 'March rent', NULL, NULL),"
                    "('Car', '2025-12-24', 5000, 'Cash', 'Gas', 'Shell', NULL);"));
        // An ASSERT in SetUp ends the test here, so openFollowUp never runs on a null main window.
        ASSERT_NE(main, nullptr);
        openFollowUp();
    }

    // Opens the follow-up through its menu action and requires it to be visible; the ASSERTs
    // return early and leave grid as it was.
    void openFollowUp()
    {
        trigger(*main, "Suivi");
        followUp = main->findWindow(planning::FollowUpWindow);
        ASSERT_NE(followUp, nullptr);
        ASSERT_TRUE(followUp->isVisible());
        // The grid is looked up again each time, because a reopened follow-up can be a new widget.
        grid = namedChild<QTableView>(followUp, "Grid1");
    }

    // Searches column 0 row by row for the category's text; -1 when no row holds it.
    int rowOf(const QString& category) const
    {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == category)
                return row;
        return -1;
    }
    void doubleClickCell(int row, int column) const
    {
        const QModelIndex index = grid->model()->index(row, column);
        // Scrolls first so the cell's rectangle lies inside the viewport; a cell off screen would
        // make the clicks miss.
        grid->scrollTo(index);
        // A real double-click: a click, then the second press that makes it double.
        const QPoint at = grid->visualRect(index).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // Null while no results window exists, which the tests use to mean that nothing was drilled
    // into.
    QWidget* results() const { return main->findWindow(search::ResultsWindow); }
    // Reads Label2 to Label6 of the main window's Status2 strip, in the order minimum, maximum,
    // average, total, count.
    QStringList statistics() const
    {
        QStringList texts;
        for (int i = 2; i <= 6; ++i)
            texts << main->findChild<QFrame*>(QStringLiteral("Status2"))
                         ->findChild<QLabel*>(QStringLiteral("Label%1").arg(i))
                         ->text();
        return texts;
    }
    // The caption above a month column; k = 3 shows the month the follow-up is on, such as "MARCH
    // 2026".
    QString caption(int k) const { return namedChild<QLabel>(followUp, QStringLiteral("Label3_%1").arg(k).toLatin1())->text(); }

    AppEnvironment env;
    QString path;
    std::unique_ptr<app::MDIForm1> main;
    // Not owned: both point at widgets owned by the main window.
    QWidget* followUp = nullptr;
    QTableView* grid = nullptr;
};

// Food's March expenses 100000 and 25000 give 125000, shown as 12.50$ in the realised column 8.
TEST_F(FollowUpWindowTest, ARealisedCellListsExactlyItsExpenses)
{
    EXPECT_EQ(caption(3), "MARCH 2026");
    const int food = rowOf(QStringLiteral("Food"));
    ASSERT_GE(food, 0);
    EXPECT_EQ(grid->model()->index(food, 8).data().toString(), "12.50$");
    EXPECT_EQ(grid->model()->index(food, 7).data().toString(), "0.00$"); // the empty snapshot taken at opening
    EXPECT_EQ(grid->model()->index(food, 5).data().toString(), "******");

    auto* window = qobject_cast<planning::SuiviCumul*>(followUp);
    // Planned cells, category names and planned totals open no results window.
    window->drillDownCell(food, 7); // a planned cell: nothing
    window->drillDownCell(food, 0); // a category: nothing
    window->drillDownTotal(6);      // a planned total: nothing
    EXPECT_EQ(results(), nullptr);

    doubleClickCell(food, 8);
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());
    ASSERT_NE(results(), nullptr);
    // The results window only becomes visible after the double-click returns, so the test polls
    // for it.
    ASSERT_TRUE(waitFor([this] { return results()->isVisible(); }));
    const QAbstractItemModel* found = namedChild<QTableView>(results(), "DBGrid1")->model();
    // Only Food's two March expenses: Rent and December's Car expense are left out.
    ASSERT_EQ(found->rowCount(), 2);
    EXPECT_EQ(found->index(0, 1).data().toString(), "2026-03-10"); // newest first
    // Minimum 2.50$, maximum 10.00$, average (10.00 + 2.50) / 2 = 6.25$, total 12.50$.
    EXPECT_EQ(statistics(), QStringList({"Minimum : 2.50$", "Maximum : 10.00$", "Average : 6.25$", "Total : 12.50$",
                                         "Expense count : 2"}));
    EXPECT_FALSE(followUp->isVisible()); // hidden, kept
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());
}

// Car has no March expense, so its realised cell reads 0.00$, and drilling into it opens nothing
// and leaves the follow-up shown.
TEST_F(FollowUpWindowTest, AMonthTotalListsTheMonthAndZeroListsNothing)
{
    const int car = rowOf(QStringLiteral("Car"));
    ASSERT_GE(car, 0);
    EXPECT_EQ(grid->model()->index(car, 8).data().toString(), "0.00$");
    doubleClickCell(car, 8);
    // Pending deletions are run before the results window is checked to be absent.
    flushDeletes();
    EXPECT_EQ(results(), nullptr);
    EXPECT_TRUE(followUp->isVisible());
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());

    auto* total = namedChild<QLabel>(followUp, "Label4_7");
    // The month total 100000 + 25000 + 75000 = 200000 shows as 20.00$, and drilling into it lists
    // those three expenses.
    EXPECT_EQ(total->text(), "20.00$");
    QTest::mouseDClick(total, Qt::LeftButton);
    ASSERT_NE(results(), nullptr);
    EXPECT_EQ(namedChild<QTableView>(results(), "DBGrid1")->model()->rowCount(), 3);
    EXPECT_EQ(statistics().at(3), "Total : 20.00$");
    EXPECT_EQ(statistics().at(4), "Expense count : 3");
}

TEST_F(FollowUpWindowTest, KeepsItsMonthsWhileHiddenAndAnIncomeStartsItAgain)
{
    auto* bar = namedChild<QScrollBar>(followUp, "HScroll1");
    // One step back from the scroll bar's maximum moves the follow-up to February 2026, where
    // Label9_3 shows 0.00$.
    bar->setValue(bar->maximum() - 1);
    EXPECT_EQ(caption(3), "FEBRUARY 2026");
    EXPECT_EQ(namedChild<QLabel>(followUp, "Label9_3")->text(), "0.00$");

    // The income window takes its place; the follow-up hides with its months.
    trigger(*main, "Revenues");
    QWidget* income = main->findWindow(income::IncomeWindow);
    ASSERT_NE(income, nullptr);
    EXPECT_FALSE(followUp->isVisible());
    trigger(*main, "Suivi");
    // Showing the follow-up again gives back the same widget, still on February.
    EXPECT_EQ(main->findWindow(planning::FollowUpWindow), followUp);
    EXPECT_EQ(caption(3), "FEBRUARY 2026");
    EXPECT_EQ(main->findWindow(income::IncomeWindow), nullptr); // closed by the follow-up

    // Saving an income discards the follow-up: it starts again from this month.
    trigger(*main, "Revenues");
    income = main->findWindow(income::IncomeWindow);
    ASSERT_NE(income, nullptr);
    namedChild<QLineEdit>(income, "Text1")->setText(QStringLiteral("Salary"));
    namedChild<QPlainTextEdit>(income, "Text2")->setPlainText(QStringLiteral("March"));
    auto* amount = namedChild<platform::AmountEdit>(income, "TxtMontant");
    // The amount edit gets the focus first, as when a user types into it.
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("150000"));
    QTest::mouseClick(namedChild<QPushButton>(income, "BtnEnregistrer"), Qt::LeftButton);
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());
    // After deferred deletions run, the follow-up is gone and the session's month window is back
    // at March 2026.
    flushDeletes();
    EXPECT_EQ(main->findWindow(planning::FollowUpWindow), nullptr);
    EXPECT_EQ(env.session.monthWindow, budget::ComputeMonthWindow(3, 2026));
    // The status line counts it.
    EXPECT_TRUE(main->findChild<QFrame*>(QStringLiteral("Status1"))
                    ->findChild<QLabel*>(QStringLiteral("Label1"))
                    ->text()
                    .contains(QStringLiteral("1500.00$")));
    // A new follow-up starts from March and shows the saved income, typed as 150000, as 1500.00$.
    openFollowUp();
    EXPECT_EQ(caption(3), "MARCH 2026");
    EXPECT_EQ(namedChild<QLabel>(followUp, "Label9_3")->text(), "1500.00$");
}

} // namespace

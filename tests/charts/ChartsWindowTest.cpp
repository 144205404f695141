#include "ChartsFixtures.h"

#include "charts/Charts.h"
#include "charts/ChartTables.h"
#include "charts/Install.h"
#include "platform/ChartView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QScopeGuard>

using budget::Money;

namespace {

QAccessibleInterface* accessible(QWidget* widget)
{
    QAccessible::setActive(true);
    return QAccessible::queryAccessibleInterface(widget);
}

// The table's rows as assistive tools read them, cells joined by "|".
QStringList accessibleRows(QTableView* table)
{
    QAccessibleInterface* grid = accessible(table);
    QStringList rows;
    if (!grid || !grid->tableInterface())
        return rows;
    // Read afresh, as a screen reader that comes to the table does: without
    // an assistive tool listening, the offscreen platform sends the
    // interfaces no notice of a new model, and cells read earlier go stale.
    const auto forget = qScopeGuard([grid] { QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(grid)); });
    QAccessibleTableInterface* cells = grid->tableInterface();
    for (int row = 0; row < cells->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < cells->columnCount(); ++column)
            texts << cells->cellAt(row, column)->text(QAccessible::Name);
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class ChartsWindowTest : public ChartsTest {
protected:
    charts::Charts* open()
    {
        charts::install(workspace, session);
        offerResults();
        workspace.area.resize(1000, 800);
        workspace.area.show();
        workspace.area.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&workspace.area));
        EXPECT_TRUE(workspace.runCommand(QStringLiteral("Graphiques")));
        auto* window = qobject_cast<charts::Charts*>(workspace.findWindow(charts::ChartsWindow));
        EXPECT_NE(window, nullptr);
        if (window)
            window->parentWidget()->resize(900, 700);
        return window;
    }
};

// The period's bars in the table, a screen reader's reading of it, the
// keyboard through its rows, Enter on a row and a click on a bar listing
// exactly its expenses.
TEST_F(ChartsWindowTest, TheTableReadsTheBarsAndOpensTheirExpenses)
{
    charts::Charts* window = open();
    ASSERT_NE(window, nullptr);
    auto* period = testing_support::namedChild<QComboBox>(window, "Period");
    period->setCurrentIndex(period->findText(QStringLiteral("Last 12 months")));
    QTableView* table = window->table(charts::Charts::Spending);
    const charts::DateRange range{QDate(2025, 4, 1), QDate(2026, 3, 31)};
    const auto bars = charts::topCategories(charts::spendingByCategory(db(), range));
    ASSERT_EQ(bars.size(), 13u);

    const QStringList read = accessibleRows(table);
    ASSERT_EQ(read.size(), 14);
    EXPECT_EQ(accessible(table)->text(QAccessible::Name), "Amounts drawn: Spending by category");
    EXPECT_EQ(accessible(window->table(charts::Charts::Cash))->text(QAccessible::Name),
              "Amounts drawn: Income and expenses");
    EXPECT_EQ(read.front(), QStringLiteral("Food|%1|%2")
                                .arg(bars.front().amount.toDisplayText(QChar('.')),
                                     charts::shareText(bars.front().amount, plainSum(range), QChar('.'))));
    EXPECT_TRUE(read[12].startsWith(QStringLiteral("Other|")));
    EXPECT_EQ(read.back().section(QLatin1Char('|'), 1, 1), plainSum(range).toDisplayText(QChar('.')));

    // Tab from the period list reaches the table past the date fields (whose
    // day, month and year Tab walks first); the chart takes no focus.
    period->setFocus();
    for (int k = 0; k < 12 && QApplication::focusWidget() != table; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 2);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->found);
    EXPECT_EQ(results->found->total, bars[2].amount);
    EXPECT_EQ(results->queries.back().categories, bars[2].categories);
    EXPECT_EQ(results->texts[3], QStringLiteral("Total : ") + bars[2].amount.toDisplayText(QChar('.')));

    // A click on "Other" lists the expenses of every category it holds.
    platform::ChartView* chart = window->chart(charts::Charts::Spending);
    const platform::ChartDrawing drawing = chart->drawing();
    const QRectF other = drawing.boxesOf(12).front();
    QTest::mouseClick(chart, Qt::LeftButton, {}, other.center().toPoint());
    EXPECT_EQ(results->found->total, bars[12].amount);
    EXPECT_EQ(results->queries.back().categories, bars[12].categories);
    EXPECT_TRUE(dialogs.shown.empty());

    // At its first size the table shows several rows, not one or two.
    window->parentWidget()->resize(window->parentWidget()->minimumSizeHint());
    window->adjustSize();
    QTest::qWait(0);
    EXPECT_GE(table->viewport()->height(), 5 * table->verticalHeader()->defaultSectionSize());
}

TEST_F(ChartsWindowTest, AnEmptyPeriodSaysSoAndFollowsTheBudgetsChanges)
{
    testing_support::quietly(db(), [&] { db().exec(QStringLiteral("DELETE FROM \"Dépenses\" WHERE DateAchat >= '2026-03-01'")); });
    charts::Charts* window = open();
    ASSERT_NE(window, nullptr);
    platform::ChartView* chart = window->chart(charts::Charts::Spending);
    EXPECT_EQ(chart->drawing().texts(), QStringList{charts::NoExpensesText});
    EXPECT_EQ(accessibleRows(window->table(charts::Charts::Spending)), QStringList{"Total|0.00$|"});

    // A committed expense of this month redraws the shown chart; a hidden
    // window redraws as it is shown again.
    db().prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                                "VALUES ('food', '2026-03-02', 123456, 'Cash')"))
        .run();
    EXPECT_EQ(accessibleRows(window->table(charts::Charts::Spending)).front(), "Food|12.35$|100.0%");
    workspace.hideWindow(charts::ChartsWindow);
    db().prepare(QStringLiteral("INSERT INTO Revenus (Source, DateRevenus, Montant) VALUES ('Pay', '2026-03-01', 50000)"))
        .run();
    db().prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                                "VALUES ('Books', '2026-03-03', 10000, 'Cash')"))
        .run();
    workspace.showWindow(charts::ChartsWindow);
    EXPECT_EQ(window->table(charts::Charts::Spending)->model()->rowCount(), 3);
    const QStringList cash = accessibleRows(window->table(charts::Charts::Cash));
    ASSERT_EQ(cash.size(), 12);
    EXPECT_EQ(cash.back(), "Mar 2026|5.00$|13.35$|-8.35$");
}

TEST_F(ChartsWindowTest, MonthByMonthForOneCategoryOrAYear)
{
    addSnapshot(QStringLiteral("FOOD"), 2025, QStringLiteral("JUNE"), 4000000);
    charts::Charts* window = open();
    ASSERT_NE(window, nullptr);
    testing_support::namedChild<QTabWidget>(window, "Tabs")->setCurrentIndex(charts::Charts::Monthly);
    auto* category = testing_support::namedChild<QComboBox>(window, "Category");
    category->setCurrentIndex(category->findText(QStringLiteral("Food")));
    auto* months = testing_support::namedChild<QComboBox>(window, "MonthlyMonths");
    months->setCurrentIndex(months->findText(QStringLiteral("2025")));
    const QStringList read = accessibleRows(window->table(charts::Charts::Monthly));
    ASSERT_EQ(read.size(), 12);
    EXPECT_EQ(read[5], QStringLiteral("Jun 2025|400.00$|%1")
                           .arg(plainSum({QDate(2025, 6, 1), QDate(2025, 6, 30)}, {QStringLiteral("food")})
                                    .toDisplayText(QChar('.'))));
    EXPECT_TRUE(read[0].startsWith(QStringLiteral("Jan 2025||0.00$")));
    // Each column of the chart is its realised amount to scale.
    const platform::ChartDrawing drawing = window->chart(charts::Charts::Monthly)->drawing();
    const QRectF june = drawing.boxesOf(5, 1).front();
    EXPECT_NEAR(june.height(),
                double(plainSum({QDate(2025, 6, 1), QDate(2025, 6, 30)}, {QStringLiteral("food")}).units()) *
                    drawing.pixelsPerUnit,
                0.01);
    // Enter on June lists June's food.
    window->table(charts::Charts::Monthly)->setCurrentIndex(window->table(charts::Charts::Monthly)->model()->index(5, 0));
    QTest::keyClick(window->table(charts::Charts::Monthly), Qt::Key_Enter);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->queries.back().categories, QStringList{"Food"});
    EXPECT_EQ(results->queries.back().from, QDate(2025, 6, 1));
    EXPECT_EQ(results->queries.back().to, QDate(2025, 6, 30));
}

// The calendar serves the date fields; a date picked makes the period the
// chosen dates.
TEST_F(ChartsWindowTest, TheCalendarPicksThePeriodsDates)
{
    charts::Charts* window = open();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(testing_support::namedChild<QPushButton>(window, "FromCalendar"), Qt::LeftButton);
    ASSERT_NE(workspace.calendarClient, nullptr);
    // The pop-up becoming the active window leaves the charts in view.
    EXPECT_EQ(workspace.rules[charts::ChartsWindow].whenLeft, platform::WindowRules::Leaving::Stays);
    // The pop-up follows its client as an object.
    EXPECT_NE(dynamic_cast<QObject*>(workspace.calendarClient), nullptr);
    EXPECT_EQ(workspace.calendarClient->calendarDate(), QDate(2026, 3, 1));
    workspace.calendarClient->setCalendarDate(QDate(2025, 6, 1));
    QTest::mouseClick(testing_support::namedChild<QPushButton>(window, "ToCalendar"), Qt::LeftButton);
    workspace.calendarClient->setCalendarDate(QDate(2025, 6, 30));
    EXPECT_EQ(testing_support::namedChild<QComboBox>(window, "Period")->currentText(), "Chosen dates");
    const QAbstractItemModel* table = window->table(charts::Charts::Spending)->model();
    EXPECT_EQ(table->index(table->rowCount() - 1, 1).data().toString(),
              plainSum({QDate(2025, 6, 1), QDate(2025, 6, 30)}).toDisplayText(QChar('.')));
}

TEST_F(ChartsWindowTest, SavesAndCopiesThePicture)
{
    charts::Charts* window = open();
    ASSERT_NE(window, nullptr);
    const QString path = appDir.file(QStringLiteral("chart"));
    dialogs.fileAnswers.push_back(path);
    QTest::mouseClick(testing_support::namedChild<QPushButton>(window, "SavePicture"), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown.front().kind, "save");
    QImage saved(path + QStringLiteral(".png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), window->chart(charts::Charts::Spending)->size() *
                                window->chart(charts::Charts::Spending)->devicePixelRatioF());
    // Cancelling writes nothing.
    QTest::mouseClick(testing_support::namedChild<QPushButton>(window, "SavePicture"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.size(), 2u);

    QTest::mouseClick(testing_support::namedChild<QPushButton>(window, "CopyPicture"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->image().size(), saved.size());
}

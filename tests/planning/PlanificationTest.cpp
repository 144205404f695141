/*
 * Tests for the manual monthly-planning window, reached through the Planif menu command on the
 * fixture's budget; the month it plans is March 2026 here. Each test fills the categories first,
 * then open() runs the command and finds the grid and the edit boxes of the frame by object name.
 * A row clicked in the read-only grid fills the frame, and its Save button writes that category's
 * amounts and messages and takes the month's snapshot again. Amounts are typed as cents and stored
 * in ten-thousandths, so 80.00$ is stored as 800000. The checks read the budget back through
 * rows(), planning() and snapshot().
 */
#include "PlanningFixtures.h"

#include "budget/BudgetFile.h"
#include "expenses/Install.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "planning/Planification.h"
#include "platform/AmountEdit.h"
#include "platform/Twips.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>


// The manual planning window as the main window opens it, on the fixture's budget.
class PlanificationTest : public PlanningTest {
protected:
    // The planning commands must be installed before Planif can run; the window is then looked up
    // among the workspace's windows.
    void open()
    {
        planning::install(workspace, session);
        showWorkspace();
        ASSERT_TRUE(workspace.runCommand("Planif"));
        form = qobject_cast<planning::Planification*>(workspace.findWindow(planning::ManualPlanningWindow));
        ASSERT_NE(form, nullptr);
        grid = child<QTableView>("DBGrid1");
        warning = child<platform::AmountEdit>("Text1");
        exceeded = child<platform::AmountEdit>("Text2");
        warningMessage = child<QPlainTextEdit>("Text3");
        exceededMessage = child<QPlainTextEdit>("Text4");
    }

    template <typename T>
    T* child(const char* name)
    {
        return testing_support::namedChild<T>(form, name);
    }

    QString text(const char* label) { return child<QLabel>(label)->text(); }

    // The grid's rows as shown, cells joined by "|".
    QStringList gridRows()
    {
        QStringList shown;
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }

    // Scrolling to the row's second cell first keeps its rectangle inside the viewport, so the
    // click lands on the row. A category missing from the grid is reported as a failure rather
    // than ignored.
    void clickRow(const QString& category)
    {
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == category) {
                const QModelIndex cell = model->index(row, 1);
                grid->scrollTo(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                return;
            }
        ADD_FAILURE() << "no row " << category.toStdString();
    }

    // Types an amount into a box with the keyboard: its digits, from empty.
    static void typeAmount(platform::AmountEdit* box, const char* digits)
    {
        box->setFocus();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, digits);
    }

    // The boxes open with a preset text such as "Warning.", so it is selected and deleted before
    // typing.
    static void typeMessage(QPlainTextEdit* box, const QString& message)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        testing_support::typeText(box, message);
    }

    void clickSave() { QTest::mouseClick(child<QPushButton>("BtnEnregistrer"), Qt::LeftButton); }

    planning::Planification* form = nullptr;
    QTableView* grid = nullptr;
    platform::AmountEdit* warning = nullptr;
    platform::AmountEdit* exceeded = nullptr;
    QPlainTextEdit* warningMessage = nullptr;
    QPlainTextEdit* exceededMessage = nullptr;
};

TEST_F(PlanificationTest, OpensOnEveryCategorysPlanningInNameOrder)
{
    // Amounts are given as text in dollars; the empty warning amount for auto is stored as Null.
    addCategory("Food", "80", "100");
    addCategory("auto", "", "50");
    addCategory("Épicerie", "12.5", "20");
    exec("UPDATE \"Type de dépenses\" SET MessAveMois = NULL WHERE \"Type dépenses\" = 'auto'");
    // An earlier snapshot of the month, for a category that is gone, must be replaced when the
    // window opens.
    addSnapshot("Gone", "MARCH", 2026, "1", "1"); // an earlier snapshot of this month
    open();

    EXPECT_EQ(form->objectName(), "Planification");
    EXPECT_EQ(form->windowTitle(), "Manual monthly-planning");
    for (const char* name : {"Label1", "DBGrid1", "Label7", "Label4_0", "Label4_1", "Frame1", "Label2_0", "Text5",
                             "Label2_1", "Text1", "Label2_2", "Text2", "Label2_3", "Text3", "Label2_4", "Text4",
                             "BtnEnregistrer", "Picture1", "Label3"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(text("Label1"), "Manual monthly-planning for march 2026");
    EXPECT_EQ(text("Label3"), "An amount which is equal to zero will not produce a message when you save an expense");
    EXPECT_EQ(child<QPushButton>("BtnEnregistrer")->toolTip(), "Save your monthly-planning for this category");

    QStringList headers;
    for (int column = 0; column < 5; ++column) {
        headers << grid->model()->headerData(column, Qt::Horizontal).toString();
        // Each column is at least the given width in twips, converted to pixels.
        EXPECT_GE(grid->columnWidth(column), platform::twipsToPixels(QList{2500, 1300, 1000, 2600, 2600}[column]));
    }
    EXPECT_EQ(headers, (QStringList{"Category", "Warning amount", "Exceeded amount", "Warning message",
                                    "Exceeded message"}));
    // The rows are sorted as they read, not by case or accent: lowercase auto comes before Food,
    // and Épicerie sorts under E. A Null amount or message shows as an empty cell.
    EXPECT_EQ(gridRows(), (QStringList{"auto||50.00$||Your limit as been reached.",
                                       "Épicerie|12.50$|20.00$|Warning.|Your limit as been reached.",
                                       "Food|80.00$|100.00$|Warning.|Your limit as been reached."}));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(text("Label4_0"), "92.50$");  // a Null amount counts as zero
    // 170.00$ is 50 + 20 + 100.
    EXPECT_EQ(text("Label4_1"), "170.00$");
    // Screen readers read what a total is and its value.
    QAccessibleInterface* total = QAccessible::queryAccessibleInterface(child<QWidget>("Label4_1"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(QAccessible::Name), "Total of the exceeded amounts");
    EXPECT_EQ(total->text(QAccessible::Value), "170.00$");

    // The month's snapshot is taken afresh, and the follow-up discarded.
    EXPECT_EQ(snapshot("MARCH", 2026), (QStringList{"auto|-|500000", "Food|800000|1000000", "Épicerie|125000|200000"}));
    EXPECT_EQ(workspace.count("discardFollowUp"), 1);

    // The first row is in the frame; its Null amount and message show empty.
    EXPECT_EQ(child<QLineEdit>("Text5")->text(), "auto");
    // The category box is disabled, so a name cannot be changed from here.
    EXPECT_FALSE(child<QLineEdit>("Text5")->isEnabled());
    EXPECT_EQ(warning->text(), "");
    EXPECT_EQ(exceeded->text(), "50.00");
    EXPECT_EQ(warningMessage->toPlainText(), "");
    EXPECT_EQ(exceededMessage->toPlainText(), "Your limit as been reached.");
    // Nothing of another row stays in the frame: its Null amount and message show empty.
    clickRow("Food");
    EXPECT_EQ(warning->text(), "80.00");
    clickRow("auto");
    EXPECT_EQ(warning->text(), "");
    EXPECT_EQ(warningMessage->toPlainText(), "");
    // Nine characters are enough for amounts up to 999999.99.
    EXPECT_EQ(warning->maxLength(), 9);
    // Inputs are named by their labels, the picture button by its tooltip.
    for (const auto& [input, name] : {std::pair{"Text5", "Category"}, std::pair{"Text1", "Warning amount"},
                                      std::pair{"Text2", "Exceeded amount"}, std::pair{"Text3", "Warning message"},
                                      std::pair{"Text4", "Exceeded message"},
                                      std::pair{"BtnEnregistrer", "Save your monthly-planning for this category"}})
        EXPECT_EQ(accessibleName(child<QWidget>(input)), name) << input;
    EXPECT_FALSE(accessibleName(grid).isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(testing_support::layoutProblems(*form).isEmpty())
        << testing_support::layoutProblems(*form).join('\n').toStdString();
}

// The reading order holds in the C locale too, which has no collation.
TEST_F(PlanificationTest, CategoriesReadInReadingOrderInTheCLocale)
{
    const QLocale previous;
    // The C locale has no collation, so the order below must come from the window's own
    // comparison.
    QLocale::setDefault(QLocale::c());
    // The guard restores the previous locale when the test leaves its scope, even after a failed
    // check, so later tests keep their locale.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    for (const char* name : {"Rent", "Food", "Épicerie", "auto", "éclair"})
        addCategory(name, "1", "2");
    open();
    QStringList categories;
    for (const QString& row : gridRows())
        categories << row.section(QLatin1Char('|'), 0, 0);
    // Case and accents are ignored: éclair and Épicerie sort under E, between auto and Food.
    EXPECT_EQ(categories, (QStringList{"auto", "éclair", "Épicerie", "Food", "Rent"}));
}

TEST_F(PlanificationTest, ARowIsSelectedChangedAndSaved)
{
    addCategory("Auto", "20", "30");
    addCategory("Food", "80", "100");
    // The February snapshot must stay as it is after a save in March.
    addSnapshot("Food", "FEBRUARY", 2026, "1", "2");
    open();
    // Clearing the requests makes the later count of discardFollowUp cover the save alone.
    workspace.requests.clear();

    clickRow("Food");
    EXPECT_EQ(child<QLineEdit>("Text5")->text(), "Food");
    EXPECT_EQ(warning->text(), "80.00");
    typeAmount(warning, "9000");
    typeAmount(exceeded, "12050");
    typeMessage(warningMessage, "Slow down on the cheese");
    typeMessage(exceededMessage, "Épicerie: stop!");
    EXPECT_EQ(warning->text(), "90.00");
    EXPECT_EQ(exceeded->text(), "120.50");
    clickSave();

    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.messageTexts().join('\n').toStdString();
    EXPECT_EQ(gridRows()[1], "Food|90.00$|120.50$|Slow down on the cheese|Épicerie: stop!");
    // The selection stays on the row that was edited.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // 110.00$ is 20 + 90, and 150.50$ is 30 + 120.50.
    EXPECT_EQ(text("Label4_0"), "110.00$");
    EXPECT_EQ(text("Label4_1"), "150.50$");
    // 90.00$ is stored as 900000 ten-thousandths, and the messages are stored as typed.
    EXPECT_EQ(rows("SELECT MontAveMois, MontMaxMois, MessAveMois, MessMaxMois FROM \"Type de dépenses\" "
                   "WHERE \"Type dépenses\" = 'Food'"),
              QStringList{"900000|1205000|Slow down on the cheese|Épicerie: stop!"});
    EXPECT_EQ(planning()[0], "Auto|200000|300000");
    EXPECT_EQ(snapshot("MARCH", 2026), (QStringList{"Auto|200000|300000", "Food|900000|1205000"}));
    // 10000 and 20000 are the 1 and 2 of February's snapshot, left untouched.
    EXPECT_EQ(snapshot("FEBRUARY", 2026), QStringList{"Food|10000|20000"});
    EXPECT_EQ(workspace.count("discardFollowUp"), 1);
}

TEST_F(PlanificationTest, WarningAboveExceededOrAnEmptyBoxIsRefused)
{
    addCategory("Food", "1", "2");
    open();
    struct Case { const char* warning; const char* exceeded; bool saved; const char* refusal = ""; };
    const char* const aboveExceeded = "The warning amount must be smaller than the exceeded amount.";
    const Case cases[] = {
        {"10001", "10000", false, aboveExceeded},
        {"10000", "10000", true},
        {"", "10000", false, "The warning amount is empty. Type an amount, 0 for none."},
        {"500", "", false, "The exceeded amount is empty. Type an amount, 0 for none."},
        {"", "", false, "The warning amount is empty. Type an amount, 0 for none."},
        {"0", "0", true},
        {"2500", "10000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.warning) + " / " + c.exceeded);
        dialogs.shown.clear();
        // The stored amounts are reset to 1.00 and 2.00 in each case, so a case that saves does
        // not change what the next one compares against.
        exec("UPDATE \"Type de dépenses\" SET MontAveMois = 10000, MontMaxMois = 20000");
        for (const auto& [box, digits] : {std::pair{warning, c.warning}, std::pair{exceeded, c.exceeded}}) {
            // An empty case sets the box's text to empty directly rather than typing nothing.
            if (*digits)
                typeAmount(box, digits);
            else
                box->setText(QString());
        }
        clickSave();
        if (c.saved) {
            EXPECT_TRUE(dialogs.shown.empty());
            // Typed cents become ten-thousandths when multiplied by 100: "2500" is 25.00, stored
            // as 250000. Equal amounts are accepted. When both boxes are empty, the warning amount
            // is the one reported.
            EXPECT_EQ(planning(), QStringList{QStringLiteral("Food|%1|%2")
                                                  .arg(QString::fromLatin1(c.warning).toLongLong() * 100)
                                                  .arg(QString::fromLatin1(c.exceeded).toLongLong() * 100)});
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.last()->title, "Information");
            EXPECT_EQ(dialogs.last()->icon, platform::MessageIcon::Information);
            EXPECT_EQ(dialogs.last()->text, c.refusal);
            EXPECT_EQ(planning(), QStringList{"Food|10000|20000"});
        }
    }
}

TEST_F(PlanificationTest, EnterMovesOnWithoutStartingALine)
{
    addCategory("Food", "1", "2");
    open();
    warning->setFocus();
    const QList<QWidget*> order = {exceeded, warningMessage, exceededMessage, child<QPushButton>("BtnEnregistrer")};
    // Return moves the focus from the warning box through the exceeded box, both messages and the
    // Save button, in that order.
    for (QWidget* next : order) {
        QWidget* from = QApplication::focusWidget();
        if (auto* box = qobject_cast<QPlainTextEdit*>(from))
            QTest::keyClicks(box, "x");
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // The x typed before each Return is the last character: Return added no line break.
    EXPECT_EQ(warningMessage->toPlainText(), "Warning.x");
    EXPECT_EQ(exceededMessage->toPlainText(), "Your limit as been reached.x");
    EXPECT_EQ(warning->text(), "1.00");
}

TEST_F(PlanificationTest, TabLeavesTheGridAndShiftTabComesBack)
{
    addCategory("Food", "1", "2");
    addCategory("Rent", "3", "4");
    open();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), warning);
    QTest::keyClick(warning, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    const QModelIndex before = grid->currentIndex();
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab moves no cell either.
    EXPECT_EQ(grid->currentIndex(), before); // Ctrl+Tab moves no cell either
}

TEST_F(PlanificationTest, AMessageHoldsAtMost255Characters)
{
    addCategory("Food", "1", "2");
    open();
    // Pasting 257 characters leaves the first 255 in the box.
    const QString longest(255, QLatin1Char('a'));
    QApplication::clipboard()->setText(longest + QStringLiteral("bc"));
    warningMessage->setFocus();
    warningMessage->selectAll();
    QTest::keyClick(warningMessage, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(warningMessage->toPlainText(), longest);
    QTest::keyClicks(warningMessage, "z"); // a full box takes no more
    EXPECT_EQ(warningMessage->toPlainText(), longest);
    clickSave();
    EXPECT_EQ(rows("SELECT length(MessAveMois) FROM \"Type de dépenses\""), QStringList{"255"});

    // A longer message written by another program is shown whole; it is not
    // cut short by a save, which asks for a shorter one instead.
    const QString tooLong(256, QLatin1Char('b'));
    // Switching off the CHECK constraints lets the budget hold a 256-character message that the
    // window did not write.
    exec("PRAGMA ignore_check_constraints = ON");
    exec("UPDATE \"Type de dépenses\" SET MessMaxMois = ?1", tooLong);
    // Reloading makes the frame show the message as stored.
    form->reload();
    EXPECT_EQ(exceededMessage->toPlainText(), tooLong);
    typeAmount(warning, "100");
    clickSave();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text,
              "The exceeded message holds 256 characters; a message holds at most 255. Nothing was saved.");
    // The warning amount is still 10000, the 1.00 from addCategory: the save was refused as a
    // whole, not just its message.
    EXPECT_EQ(rows("SELECT MontAveMois, length(MessMaxMois) FROM \"Type de dépenses\""), QStringList{"10000|256"});
}

TEST_F(PlanificationTest, ACategoryRenamedOrErasedMeanwhileIsNotWritten)
{
    addCategory("Auto", "20", "30");
    addCategory("Food", "80", "100");
    open();
    const QStringList shownBefore = gridRows();
    for (const char* change :
         {"UPDATE \"Type de dépenses\" SET \"Type dépenses\" = 'Groceries' WHERE \"Type dépenses\" = 'Food'",
          "DELETE FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Auto'"}) {
        SCOPED_TRACE(change);
        // The row clicked is the one whose category the change renames or erases.
        const QString category = QString::fromUtf8(change).contains("DELETE") ? "Auto" : "Food";
        clickRow(category);
        exec(QString::fromUtf8(change));
        const QStringList stored = planning();
        // Emptying Suivi first means any snapshot the save wrote would show.
        exec("DELETE FROM Suivi");
        dialogs.shown.clear();
        // The digit "1" is one cent, shown as 0.01.
        typeAmount(warning, "1");
        clickSave();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.last()->title, "ERROR");
        EXPECT_TRUE(dialogs.last()->text.startsWith("The category " + category + " no longer exists"));
        EXPECT_EQ(planning(), stored);
        EXPECT_TRUE(snapshot("MARCH", 2026).isEmpty());
        EXPECT_EQ(warning->text(), "0.01"); // the frame is left as it was
        // The grid is not read again after the refusal.
        EXPECT_EQ(gridRows(), shownBefore);
    }
}

TEST_F(PlanificationTest, AReadOnlyBudgetShowsItsPlanningAndRefusesToWrite)
{
    addCategory("Food", "80", "100");
    // Opened as a budget whose file cannot be written is.
    session.db = budget::openBudgetForReading(appDir.file(QStringLiteral("test.bgd")));
    ASSERT_TRUE(session.db.isReadOnly());
    open();
    // Opened for reading: nothing claims that a save was tried.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(gridRows(), QStringList{"Food|80.00$|100.00$|Warning.|Your limit as been reached."});
    EXPECT_EQ(text("Label4_1"), "100.00$");
    // Save is disabled, so the click below does nothing and shows no message.
    EXPECT_FALSE(child<QPushButton>("BtnEnregistrer")->isEnabled());

    typeAmount(warning, "9000");
    clickSave();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(gridRows(), QStringList{"Food|80.00$|100.00$|Warning.|Your limit as been reached."});
    EXPECT_EQ(planning(), QStringList{"Food|800000|1000000"});
    EXPECT_TRUE(snapshot("MARCH", 2026).isEmpty());
}

TEST_F(PlanificationTest, ABudgetWithoutCategories)
{
    addSnapshot("Gone", "MARCH", 2026, "1", "1");
    open();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(text("Label4_0"), "0.00$");
    EXPECT_EQ(text("Label4_1"), "0.00$");
    // With no row to show, the frame's warning box shows 0.00.
    EXPECT_EQ(warning->text(), "0.00");
    // The snapshot of Gone is removed even though there are no categories to snapshot.
    EXPECT_TRUE(snapshot("MARCH", 2026).isEmpty());
    clickSave();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(planning().isEmpty());
}

TEST_F(PlanificationTest, CommaLocale)
{
    // With a comma as the decimal separator, amounts are shown and typed with a comma and stored
    // in the same units.
    testing_support::CommaLocale comma(session);
    addCategory("Food", "12.5", "20");
    open();
    EXPECT_EQ(gridRows()[0], "Food|12,50$|20,00$|Warning.|Your limit as been reached.");
    EXPECT_EQ(warning->text(), "12,50");
    // "1575" typed as cents shows as 15,75 and is stored as 157500.
    typeAmount(warning, "1575");
    EXPECT_EQ(warning->text(), "15,75");
    clickSave();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(planning(), QStringList{"Food|157500|200000"});
    EXPECT_EQ(text("Label4_0"), "15,75$");
}

TEST_F(PlanificationTest, ActivationClosesTheIncomeWindowHidesTheEntryWindowAndLosingItClosesIt)
{
    addCategory("Food", "1", "2");
    auto* entry = new QWidget;
    // Both windows are hosted and shown before planning opens, so opening it can act on each.
    workspace.host(expenses::EntryWindow, entry)->show();
    QPointer<QWidget> income = new QWidget;
    workspace.host(income::IncomeWindow, income)->show();
    open();
    EXPECT_TRUE(workspace.requests.contains("closeWindow:Income"));
    EXPECT_TRUE(workspace.requests.contains("hideWindow:ExpenseEntry"));
    settle();
    // The income window is deleted, while the entry window is only hidden.
    EXPECT_TRUE(income.isNull());
    EXPECT_FALSE(entry->isVisible());

    // The pointer over the window or its grid leaves the toolbar without a highlighted button.
    for (QWidget* under : {static_cast<QWidget*>(form), grid->viewport()}) {
        workspace.requests.clear();
        QTest::mouseMove(under, QPoint(5, 5));
        QTest::mouseMove(under, QPoint(10, 12));
        EXPECT_GE(workspace.count("clearToolbarHighlight"), 1) << under->objectName().toStdString();
    }

    // Another window becoming the active one closes it: the next opening starts afresh.
    QPointer<QWidget> planningWindow = form;
    workspace.showWindow(expenses::EntryWindow);
    settle();
    EXPECT_TRUE(planningWindow.isNull());
    EXPECT_EQ(workspace.findWindow(planning::ManualPlanningWindow), nullptr);
    exec("UPDATE \"Type de dépenses\" SET MontAveMois = 5000");
    ASSERT_TRUE(workspace.runCommand("Planif"));
    form = qobject_cast<planning::Planification*>(workspace.findWindow(planning::ManualPlanningWindow));
    ASSERT_NE(form, nullptr);
    // 5000 ten-thousandths show as 0.50$, so the reopened window read the changed budget.
    EXPECT_EQ(form->findChild<QLabel*>("Label4_0")->text(), "0.50$");
}

TEST_F(PlanificationTest, TotalsWiderThanTheirColumnsWidenTheGridAndTheWindow)
{
    addCategory("Auto", "1", "2");
    addCategory("Food", "1", "2");
    open();
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(frame, nullptr);
    const int widthBefore = frame->width();
    clickRow("Food");
    // 99999999 cents is 999999.99 for Food.
    typeAmount(exceeded, "99999999");
    // 8000000000000000 ten-thousandths is 800000000000.00 for Auto, so the total becomes
    // 800000999999.99.
    exec("UPDATE \"Type de dépenses\" SET MontMaxMois = 8000000000000000 WHERE \"Type dépenses\" = 'Auto'");
    clickSave();
    settle();
    EXPECT_EQ(text("Label4_1"), "800000999999.99$");
    EXPECT_GT(frame->width(), widthBefore);
    // The whole grid shows, and the window shows the whole of its contents.
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
    // The frame's contents are at least as wide as the form needs.
    EXPECT_GE(frame->contentsRect().width(), form->sizeHint().width());
    EXPECT_TRUE(testing_support::layoutProblems(*form).isEmpty())
        << testing_support::layoutProblems(*form).join('\n').toStdString();
}

/*
 * Drives the automatic monthly-planning window through its controls, as the main window's command
 * opens it, on the fixture's budget. The fixture's day falls in March 2026, as the labels expect,
 * so March is the month planned and never one to plan from. List1 and Option1_1 pick the copy way,
 * which copies an earlier month's planning. List2, the two percentage bars and the two direction
 * combos pick the way from the expenses of an earlier month. Each way writes the current planning
 * and the month's snapshot, then opens the manual planning window and asks for this window to
 * close. The tests also cover refusals, read-only failures, hiding on deactivation and what
 * install registers.
 */
#include "PlanningFixtures.h"

#include "expenses/Install.h"
#include "planning/Automatique.h"
#include "planning/Install.h"
#include "planning/Planification.h"
#include "search/Install.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>

using platform::WindowId;

// The automatic planning window as the main window opens it, on the fixture's budget.
class AutomatiqueTest : public PlanningTest {
protected:
    // Install registers the command "AutoPlanif"; the form and both lists are cached for the
    // tests.
    void open()
    {
        planning::install(workspace, session);
        showWorkspace();
        ASSERT_TRUE(workspace.runCommand("AutoPlanif"));
        form = qobject_cast<planning::Automatique*>(workspace.findWindow(planning::AutoPlanningWindow));
        ASSERT_NE(form, nullptr);
        list1 = child<QListWidget>("List1");
        list2 = child<QListWidget>("List2");
    }

    template <typename T>
    T* child(const char* name)
    {
        return testing_support::namedChild<T>(form, name);
    }

    // Texts in list order, e.g. {"JANUARY 2026", "DECEMBER 2025"}.
    static QStringList items(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Exactly one exact match is required; the click goes to the viewport, in whose coordinates
    // the item rect lies. A failed ASSERT only leaves this helper.
    static void clickItem(QListWidget* list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }

    // Moves a percentage scroll bar with its keys: Page Up and Up raise it.
    void setPercent(int index, int value)
    {
        // Index 0 is the warning bar, 1 the exceeded bar.
        auto* bar = child<QScrollBar>(index == 0 ? "VScroll1_0" : "VScroll1_1");
        bar->setFocus();
        // A pointer to member picks the plan field the bar drives, read afresh after every key.
        const auto percent = [&] { return form->spendingPlan().*(index == 0 ? &planning::SpendingPlan::warningPercent
                                                                          : &planning::SpendingPlan::exceededPercent); };
        // Steps by ten while at least ten away, then by one: 0 to 25 goes 10, 20 by pages, then 21
        // to 25 by single steps.
        while (percent() < value)
            QTest::keyClick(bar, value - percent() >= 10 ? Qt::Key_PageUp : Qt::Key_Up);
        while (percent() > value)
            QTest::keyClick(bar, percent() - value >= 10 ? Qt::Key_PageDown : Qt::Key_Down);
    }

    void chooseDirection(int index, const char* direction)
    {
        // Down for a direction starting with 'H' and Up otherwise; this assumes Inferior is above
        // Higher, which the ASSERT confirms.
        auto* combo = child<QComboBox>(index == 0 ? "Combo1_0" : "Combo1_1");
        combo->setFocus();
        QTest::keyClick(combo, direction[0] == 'H' ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(combo->currentText(), direction);
    }

    void clickActivate() { QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton); }

    // Null until a way succeeds and opens the manual planning window; planningGrid() relies on
    // callers having checked it.
    planning::Planification* planningWindow()
    {
        return qobject_cast<planning::Planification*>(workspace.findWindow(planning::ManualPlanningWindow));
    }

    // The first three columns of each row, e.g. "Food|25.00$|50.00$".
    QStringList planningGrid()
    {
        QStringList shown;
        auto* grid = planningWindow()->findChild<QTableView*>("DBGrid1");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << grid->model()->index(row, 0).data().toString() + "|" +
                         grid->model()->index(row, 1).data().toString() + "|" +
                         grid->model()->index(row, 2).data().toString();
        return shown;
    }

    // Food and Auto, planned; snapshots of two earlier months and of this
    // one; expenses in January and this month.
    void standardBudget()
    {
        addCategory("Food", "80", "100");
        addCategory("Auto", "20", "30");
        // A message set on Food lets the copy test show copying keeps it.
        exec("UPDATE \"Type de dépenses\" SET MessAveMois = 'Careful' WHERE \"Type dépenses\" = 'Food'");
        for (const auto& [month, year] : {std::pair{"JANUARY", 2026}, std::pair{"MARCH", 2026},
                                          std::pair{"DECEMBER", 2025}}) {
            // The warning is the two-digit year: "26" for the 2026 months and "25" for December
            // 2025. Copying December therefore gives Food 250000, i.e. 25.00.
            addSnapshot("Food", month, year, QStringLiteral("%1").arg(year - 2000), "50");
            addSnapshot("Auto", month, year, "", "0");
        }
        // Food spent 150 + 50 = 200 in January 2026. Auto's only expense is in November 2025, and
        // the March 2026 one falls in the month being planned.
        addExpense("Food", QDate(2026, 1, 4), "150");
        addExpense("Food", QDate(2026, 1, 28), "50");
        addExpense("Auto", QDate(2025, 11, 2), "40");
        addExpense("Food", QDate(2026, 3, 2), "10");
    }

    planning::Automatique* form = nullptr;
    QListWidget* list1 = nullptr;
    QListWidget* list2 = nullptr;
};

TEST_F(AutomatiqueTest, OpensWithEarlierMonthsNewestFirstAndTheDefaults)
{
    standardBudget();
    open();
    // Every control the layout names must exist under that object name.
    EXPECT_EQ(form->objectName(), "Automatique");
    EXPECT_EQ(form->windowTitle(), "Automatic monthly-planning");
    for (const char* name : {"Label2", "SSPanel2", "Option1_1", "Label3_1", "List1", "Label3_2", "SSPanel1",
                             "Option1_0", "Label3_0", "List2", "Label1_1", "VScroll1_0", "Label5_0", "Combo1_0",
                             "Label1_2", "VScroll1_1", "Label5_1", "Combo1_1", "SSPanel3", "Label1_0", "Command1"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;

    // The current month is never listed.
    EXPECT_EQ(items(list1), (QStringList{"JANUARY 2026", "DECEMBER 2025"}));
    // November 2025 is offered for its expense even without a snapshot; January leads as the
    // newest.
    EXPECT_EQ(items(list2), (QStringList{"JANUARY 2026", "NOVEMBER 2025"}));
    // Each list opens with its newest month selected.
    EXPECT_EQ(list1->selectedItems().value(0), list1->item(0));
    EXPECT_EQ(list2->selectedItems().value(0), list2->item(0));
    EXPECT_EQ(child<QLabel>("Label3_2")->text(), "into the month of MARCH 2026");
    EXPECT_EQ(child<QLabel>("Label1_1")->text(),
              "-  adjust the warning amount of each category for march 2026 so that it is");
    EXPECT_EQ(child<QLabel>("Label1_2")->text(),
              "-  adjust the exceeded amount of each category for march 2026 so that it is");
    // The defaults are warning 30 % Inferior and exceeded 0 % Higher, with the copy way chosen.
    EXPECT_EQ(child<QLabel>("Label5_0")->text(), "30 %");
    EXPECT_EQ(child<QLabel>("Label5_1")->text(), "0 %");
    EXPECT_EQ(child<QComboBox>("Combo1_0")->currentText(), "Inferior");
    EXPECT_EQ(child<QComboBox>("Combo1_1")->currentText(), "Higher");
    EXPECT_EQ(child<QPushButton>("Command1")->text(), "&Activate the automatic monthly-planning");
    EXPECT_TRUE(child<QRadioButton>("Option1_1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option1_0")->isChecked());
    // Inputs are named by their labels; the option buttons, without a caption, carry a tooltip.
    for (const auto& [input, name] : {std::pair{"List1", "Copy the monthly-planning of"},
                                      std::pair{"List2", "Starting from the expenses total amount of"},
                                      std::pair{"VScroll1_0", "Percentage of the warning amount"},
                                      std::pair{"Combo1_0", "Direction of the warning amount"},
                                      std::pair{"VScroll1_1", "Percentage of the exceeded amount"},
                                      std::pair{"Combo1_1", "Direction of the exceeded amount"}})
        EXPECT_EQ(accessibleName(child<QWidget>(input)), name) << input;
    QAccessibleInterface* direction = QAccessible::queryAccessibleInterface(child<QWidget>("Combo1_0"));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->text(QAccessible::Value), "Inferior");
    // The percentage reads as the person reads it, 0 to 100 %.
    QAccessibleInterface* percentage = QAccessible::queryAccessibleInterface(child<QWidget>("VScroll1_0"));
    ASSERT_NE(percentage, nullptr);
    ASSERT_NE(percentage->valueInterface(), nullptr);
    // The value reads 30 within 0 to 100, the same figure as the label beside the bar.
    EXPECT_EQ(percentage->valueInterface()->currentValue().toInt(), 30);
    EXPECT_EQ(percentage->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(percentage->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_EQ(percentage->text(QAccessible::Value), "30 %");
    for (const char* option : {"Option1_0", "Option1_1"}) {
        EXPECT_FALSE(child<QRadioButton>(option)->toolTip().isEmpty());
        EXPECT_EQ(accessibleName(child<QWidget>(option)), child<QRadioButton>(option)->toolTip());
    }
    // The second call only builds the failure message.
    EXPECT_TRUE(testing_support::layoutProblems(*form).isEmpty())
        << testing_support::layoutProblems(*form).join('\n').toStdString();
}

TEST_F(AutomatiqueTest, TheControlsChooseTheWay)
{
    standardBudget();
    open();
    auto* copy = child<QRadioButton>("Option1_1");
    auto* fromSpending = child<QRadioButton>("Option1_0");

    // Clicking a month in List2 chooses the way from the expenses; a month in List1 chooses the
    // copy way.
    clickItem(list2, "NOVEMBER 2025");
    EXPECT_TRUE(fromSpending->isChecked());
    EXPECT_FALSE(copy->isChecked());
    clickItem(list1, "DECEMBER 2025");
    EXPECT_TRUE(copy->isChecked());
    EXPECT_FALSE(fromSpending->isChecked());

    // The top arrow raises a percentage, the bottom one lowers it.
    auto* warningBar = child<QScrollBar>("VScroll1_0");
    // The style needs the bar's own geometry and range to place its arrows, so the option is
    // filled from the live bar.
    QStyleOptionSlider bar;
    bar.initFrom(warningBar);
    bar.orientation = Qt::Vertical;
    bar.minimum = warningBar->minimum();
    bar.maximum = warningBar->maximum();
    bar.sliderPosition = bar.sliderValue = warningBar->value();
    bar.pageStep = warningBar->pageStep();
    bar.singleStep = warningBar->singleStep();
    const auto arrow = [&](QStyle::SubControl which) {
        return warningBar->style()->subControlRect(QStyle::CC_ScrollBar, &bar, which, warningBar);
    };
    // On a vertical bar SubLine is the top arrow and AddLine the bottom one.
    const QRect top = arrow(QStyle::SC_ScrollBarSubLine);
    const QRect bottom = arrow(QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(warningBar, Qt::LeftButton, {}, top.center());
    // One click on the top arrow takes the warning percentage from 30 to 31; two on the bottom one
    // then bring it to 29.
    EXPECT_EQ(child<QLabel>("Label5_0")->text(), "31 %");
    QTest::mouseClick(warningBar, Qt::LeftButton, {}, bottom.center());
    QTest::mouseClick(warningBar, Qt::LeftButton, {}, bottom.center());
    EXPECT_EQ(child<QLabel>("Label5_0")->text(), "29 %");
    // Moving a percentage also chooses the way from the expenses.
    EXPECT_TRUE(fromSpending->isChecked());
    // Back to the copy way first, so the next check shows that setPercent alone switches the way
    // again.
    clickItem(list1, "DECEMBER 2025");

    setPercent(1, 25);
    EXPECT_EQ(child<QLabel>("Label5_1")->text(), "25 %");
    EXPECT_TRUE(fromSpending->isChecked());
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(copy->width() / 2, copy->height() / 2));
    EXPECT_TRUE(copy->isChecked());
    // Focus alone on a direction combo chooses the way from the expenses.
    child<QComboBox>("Combo1_1")->setFocus();
    EXPECT_TRUE(fromSpending->isChecked());
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(copy->width() / 2, copy->height() / 2));
    // Switching back to the copy way keeps the 25 % already chosen.
    EXPECT_EQ(form->spendingPlan().exceededPercent, 25);
    EXPECT_TRUE(copy->isChecked());
}

TEST_F(AutomatiqueTest, CopyWayThroughTheControls)
{
    standardBudget();
    open();
    // Tracks the form, so the test can tell when it has been destroyed.
    QPointer<QWidget> window = form;
    clickItem(list1, "DECEMBER 2025");
    clickActivate();

    // December 2025's snapshot had Food "25" and "50", stored as 250000 and 500000; Auto's empty
    // warning shows as "-" here and as an empty cell in the grid.
    EXPECT_EQ(planning(), (QStringList{"Auto|-|0", "Food|250000|500000"}));
    EXPECT_EQ(snapshot("MARCH", 2026), planning());
    ASSERT_NE(planningWindow(), nullptr);
    EXPECT_TRUE(planningWindow()->isVisible());
    EXPECT_EQ(planningGrid(), (QStringList{"Auto||0.00$", "Food|25.00$|50.00$"}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_EQ(dialogs.last()->text, "Automatic monthly-planning carried out successfully.");
    EXPECT_TRUE(dialogs.last()->overShownWindow);
    EXPECT_TRUE(workspace.requests.contains("closeWindow:AutoPlanning"));
    EXPECT_GE(workspace.count("discardFollowUp"), 1);
    // Settling lets the deferred close run, after which the QPointer reads null.
    settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(rows("SELECT MessAveMois FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Food'"),
              QStringList{"Careful"});
}

TEST_F(AutomatiqueTest, WayFromSpendingThroughTheControls)
{
    standardBudget();
    open();
    clickItem(list2, "JANUARY 2026");
    setPercent(0, 50);
    // Inferior is already chosen, so the Up key keeps it.
    chooseDirection(0, "Inferior");
    setPercent(1, 20);
    chooseDirection(1, "Inferior");
    // The percentage changes have chosen the way from the expenses.
    EXPECT_FALSE(child<QRadioButton>("Option1_1")->isChecked());
    // Return in the combo presses the window's default button, Command1.
    QTest::keyClick(child<QComboBox>("Combo1_1"), Qt::Key_Return); // the default button

    // Food spent 200.00 in January: 50 % and 80 % of it; Auto spent nothing.
    EXPECT_EQ(planning(), (QStringList{"Auto|0|0", "Food|1000000|1600000"}));
    EXPECT_EQ(snapshot("MARCH", 2026), planning());
    ASSERT_NE(planningWindow(), nullptr);
    EXPECT_EQ(planningGrid(), (QStringList{"Auto|0.00$|0.00$", "Food|100.00$|160.00$"}));
    // Label4_1 totals the exceeded amounts: 160.00 + 0.00.
    EXPECT_EQ(planningWindow()->findChild<QLabel*>("Label4_1")->text(), "160.00$");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // This message differs from the copy way's message.
    EXPECT_EQ(dialogs.last()->text, "Automatic planning carried out successfully.");
    // The busy cursor is gone after the work.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AutomatiqueTest, RefusalsChangeNothing)
{
    standardBudget();
    open();
    const QStringList before = planning();

    // Percentages that would put the warning at or above the exceeded amount.
    clickItem(list2, "JANUARY 2026");
    // 30 % below January's 200 is 140 for both amounts, so the warning would equal the exceeded
    // amount.
    setPercent(0, 30);
    chooseDirection(0, "Inferior");
    setPercent(1, 30);
    chooseDirection(1, "Inferior");
    clickActivate();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.last()->text, "A warning amount must always be smaller than a exceeded amount.");
    EXPECT_EQ(dialogs.last()->title, "Information");

    // No month to take from.
    for (QListWidget* list : {list1, list2}) {
        list->clearSelection();
        // With List1 cleared the copy way is chosen by its radio; with List2 cleared the way from
        // the expenses is chosen by focusing Combo1_0. Both give the same refusal.
        if (list == list1)
            QTest::mouseClick(child<QRadioButton>("Option1_1"), Qt::LeftButton);
        else
            child<QComboBox>("Combo1_0")->setFocus();
        // Cleared so that only this activation's dialog is counted.
        dialogs.shown.clear();
        clickActivate();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.last()->text, "You did not make a monthly-planification in the previous months. Thus, you "
                                        "cannot use automatic monthly-planning.");
    }
    EXPECT_EQ(planning(), before);
    // A refusal opens no manual planning window and leaves this window open.
    EXPECT_EQ(workspace.findWindow(planning::ManualPlanningWindow), nullptr);
    EXPECT_EQ(workspace.findWindow(planning::AutoPlanningWindow), form);
}

TEST_F(AutomatiqueTest, ABudgetWithNothingEarlierOffersNoMonth)
{
    // Its only snapshot and expense are in March 2026, the month being planned, so neither list
    // offers a month.
    addCategory("Food", "1", "2");
    addExpense("Food", QDate(2026, 3, 1), "5");
    addSnapshot("Food", "MARCH", 2026, "", "0");
    open();
    EXPECT_EQ(list1->count(), 0);
    EXPECT_EQ(list2->count(), 0);
    clickActivate();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.last()->text.startsWith("You did not make a monthly-planification"));
    // "1" and "2" are stored as 10000 and 20000 and stay unchanged.
    EXPECT_EQ(planning(), QStringList{"Food|10000|20000"});
}

// Only months that are over are offered to plan from their expenses.
TEST_F(AutomatiqueTest, OnlyEarlierMonthsOfExpensesAreOffered)
{
    // Set before open(), so the lists are read as of 20 January 2024.
    clock.day = QDate(2024, 1, 20);
    addCategory("Food", "1", "2");
    addExpense("Food", QDate(2024, 6, 3), "5");
    addExpense("Food", QDate(2024, 2, 1), "5");
    addExpense("Food", QDate(2024, 1, 2), "5");
    addExpense("Food", QDate(2023, 12, 31), "5");
    open();
    // June, February and January 2024 are not over on that day; only December 2023 is.
    EXPECT_EQ(items(list2), QStringList{"DECEMBER 2023"});
}

TEST_F(AutomatiqueTest, WithoutAnEarlierMonthOfExpensesTheWayFromExpensesSaysSo)
{
    clock.day = QDate(2024, 1, 20);
    addCategory("Food", "1", "2");
    addExpense("Food", QDate(2024, 6, 3), "5");
    addExpense("Food", QDate(2024, 1, 2), "5");
    // The snapshot gives List1 a month, but List2 stays empty because no expense month is over.
    addSnapshot("Food", "DECEMBER", 2023, "1", "2");
    open();
    EXPECT_EQ(list2->count(), 0);
    child<QComboBox>("Combo1_0")->setFocus(); // the way from the expenses
    clickActivate();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // This message differs from the copy way's message when there are no earlier months.
    EXPECT_EQ(dialogs.last()->text,
              "There is no earlier month with expenses. Thus, you cannot plan from the expenses of a month.");
    EXPECT_EQ(planning(), QStringList{"Food|10000|20000"});
}

TEST_F(AutomatiqueTest, AReadOnlyBudgetReportsTheFailureOfBothWays)
{
    standardBudget();
    // Made read-only before the window opens, so both ways fail only when they write.
    makeReadOnly();
    open();
    const QStringList before = planning();
    clickItem(list1, "JANUARY 2026");
    clickActivate();
    clickItem(list2, "JANUARY 2026");
    clickActivate();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const auto& shown : dialogs.shown) {
        EXPECT_EQ(shown.title, "ERROR");
        // The failure text reports the read-only budget in both ways.
        EXPECT_TRUE(shown.text.contains("can only be read")) << shown.text.toStdString();
    }
    EXPECT_EQ(planning(), before);
    EXPECT_EQ(workspace.findWindow(planning::ManualPlanningWindow), nullptr);
    EXPECT_EQ(workspace.findWindow(planning::AutoPlanningWindow), form);
    // The busy cursor is removed even when the work fails.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AutomatiqueTest, ActivationAndDeactivation)
{
    standardBudget();
    QPointer<QWidget> manual = new QWidget;
    workspace.host(planning::ManualPlanningWindow, manual)->show();
    QPointer<QWidget> results = new QWidget;
    workspace.host(search::ResultsWindow, results)->show();
    auto* entry = new QWidget;
    workspace.host(expenses::EntryWindow, entry)->show();
    open();
    for (const char* request : {"closeWindow:Results", "closeWindow:Income", "closeWindow:ManualPlanning",
                                "hideWindow:Search", "hideWindow:ExpenseEntry"})
        EXPECT_TRUE(workspace.requests.contains(request)) << request;
    // After settling, the closed windows are destroyed, while the expense entry window is only
    // hidden.
    settle();
    EXPECT_TRUE(manual.isNull());
    EXPECT_TRUE(results.isNull());
    EXPECT_FALSE(entry->isVisible());

    // Losing activation only hides it, choices kept; coming back selects the copy way.
    clickItem(list2, "NOVEMBER 2025");
    setPercent(0, 40);
    // Showing another window takes the activation away from this one.
    workspace.showWindow(expenses::EntryWindow);
    settle();
    // Deactivation hides the same form rather than closing it.
    EXPECT_EQ(workspace.findWindow(planning::AutoPlanningWindow), form);
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(workspace.runCommand("AutoPlanif"));
    EXPECT_EQ(workspace.findWindow(planning::AutoPlanningWindow), form);
    EXPECT_TRUE(form->isVisible());
    // Coming back chooses the copy way again, while List2's current month and the 40 % stay as
    // set.
    EXPECT_TRUE(child<QRadioButton>("Option1_1")->isChecked());
    EXPECT_EQ(list2->currentItem()->text(), "NOVEMBER 2025");
    EXPECT_EQ(child<QLabel>("Label5_0")->text(), "40 %");
}

TEST_F(AutomatiqueTest, InstallRegistersBothWindowsAndTheirCommands)
{
    planning::install(workspace, session);
    EXPECT_TRUE(workspace.factories.contains(planning::ManualPlanningWindow));
    EXPECT_TRUE(workspace.factories.contains(planning::AutoPlanningWindow));
    EXPECT_TRUE(workspace.activeEntries[planning::ManualPlanningWindow].isEmpty());
    EXPECT_TRUE(workspace.activeEntries[planning::AutoPlanningWindow].isEmpty());
    QStringList commands;
    for (const auto& [entry, command] : workspace.commands)
        commands << entry;
    // The commands in the order the workspace holds them.
    EXPECT_EQ(commands, (QStringList{"AutoPlanif", "Planif", "Suivi"}));

    // Each window is built under the busy cursor.
    for (const WindowId& id : {planning::ManualPlanningWindow, planning::AutoPlanningWindow}) {
        const platform::WindowFactory build = workspace.factories.at(id);
        std::optional<Qt::CursorShape> cursor;
        // The wrapper records the cursor shape seen while the window is being built, then builds
        // it with the saved factory.
        workspace.factories[id] = [&](platform::Workspace& w) {
            if (const QCursor* shown = QApplication::overrideCursor())
                cursor = shown->shape();
            return build(w);
        };
        ASSERT_TRUE(workspace.runCommand(id == planning::ManualPlanningWindow ? "Planif" : "AutoPlanif"));
        EXPECT_NE(workspace.findWindow(id), nullptr);
        // The wait cursor is up during the build and gone once the command returns.
        EXPECT_EQ(cursor, Qt::WaitCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(AutomatiqueTest, ComingBackInAnotherMonthOrOnAnotherBudgetReadsTheListsAgain)
{
    standardBudget();
    // A hosted entry window lets showWindow take the activation away from the planning window.
    workspace.host(expenses::EntryWindow, new QWidget);
    open();
    workspace.showWindow(expenses::EntryWindow); // hidden, lists kept
    EXPECT_FALSE(form->isVisible());

    // A new month: March is an earlier month now, and April the one planned.
    clock.day = QDate(2026, 4, 1);
    ASSERT_TRUE(workspace.runCommand("AutoPlanif"));
    ASSERT_EQ(workspace.findWindow(planning::AutoPlanningWindow), form);
    // The lists are read again, not kept from March: March 2026 now leads both.
    EXPECT_EQ(items(list1), (QStringList{"MARCH 2026", "JANUARY 2026", "DECEMBER 2025"}));
    EXPECT_EQ(items(list2), (QStringList{"MARCH 2026", "JANUARY 2026", "NOVEMBER 2025"}));
    EXPECT_EQ(child<QLabel>("Label3_2")->text(), "into the month of APRIL 2026");
    clickItem(list2, "JANUARY 2026");
    // Plans April from January's expenses with the default percentages and directions.
    clickActivate();
    EXPECT_EQ(snapshot("APRIL", 2026), planning());
    // March keeps its own snapshot, "26" and "50", stored as 260000 and 500000.
    EXPECT_EQ(snapshot("MARCH", 2026), (QStringList{"Auto|-|0", "Food|260000|500000"})); // left as it was

    // Another budget opened meanwhile: its own months are listed.
    ASSERT_TRUE(workspace.runCommand("AutoPlanif"));
    form = qobject_cast<planning::Automatique*>(workspace.findWindow(planning::AutoPlanningWindow));
    list1 = child<QListWidget>("List1");
    list2 = child<QListWidget>("List2");
    workspace.showWindow(expenses::EntryWindow);
    // Replaces the session's budget while the planning window is hidden.
    testing_support::openNewBudget(session, appDir.file(QStringLiteral("other.bgd")));
    addCategory("Rent", "900", "1000");
    addExpense("Rent", QDate(2025, 7, 1), "950");
    ASSERT_TRUE(workspace.runCommand("AutoPlanif"));
    EXPECT_TRUE(items(list1).isEmpty());
    // Only the new budget's months are listed: one July 2025 expense and no snapshots.
    EXPECT_EQ(items(list2), QStringList{"JULY 2025"});
}

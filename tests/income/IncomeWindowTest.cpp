// The income window driven through its controls on a stand-in main window:
// the refusals of a save in their order, the three listings and their
// totals, the save and the delete with what they ask of the main window.
#include "budget/Sqlite.h"
#include "income/frmRevenus.h"
#include "income/Install.h"
#include "platform/AmountEdit.h"
#include "platform/Session.h"
#include "support/FakeWorkspace.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::namedChild;

namespace {

// Members are built in declaration order, so appDir, the fixed clock and the dialogs exist before
// the session, and the session exists before the workspace that takes it; the constructor body
// runs last and opens a fresh budget file for each test.
class IncomeWindowTest : public ::testing::Test {
protected:
    // Each test starts from its own new budget in its own temporary directory, so no rows leak
    // between tests.
    IncomeWindowTest() { testing_support::openNewBudget(session, appDir.file(QStringLiteral("income.bgd"))); }

    // Written behind the back of the budget's views.
    void addIncome(const char* source, QDate date, qint64 cents)
    {
        // The description is always 'pay', which is why every listed row has "pay" as its second
        // cell; Money::fromCents(100000) is listed as 1000.00$.
        testing_support::quietly(session.db, [&] {
            session.db
                .prepare(QStringLiteral("INSERT INTO Revenus (Source, Description, DateRevenus, Montant) "
                                        "VALUES (?1, 'pay', ?2, ?3)"))
                .bindAll(QString::fromLatin1(source), date, budget::Money::fromCents(cents))
                .run();
        });
    }

    // Install must come before runCommand, since it registers the "Revenues" command; the area
    // must be the active window for the focus and key tests to land. An ASSERT here only leaves
    // this helper, so a test calling it would go on with form still null.
    void open()
    {
        income::install(workspace, session);
        workspace.area.show();
        workspace.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.area));
        ASSERT_TRUE(workspace.runCommand(QStringLiteral("Revenues")));
        // qobject_cast yields null when the window found is not the income form, which the next
        // assertion catches.
        form = qobject_cast<income::frmRevenus*>(workspace.findWindow(income::IncomeWindow));
        ASSERT_NE(form, nullptr);
        // Kept for listed() and for tests that click or key into the grid directly.
        grid = child<QTableView>("DBGrid1");
    }

    template <typename T>
    T* child(const char* name)
    {
        return namedChild<T>(form, name);
    }

    // The listed rows, cells joined by "|".
    QStringList listed()
    {
        // Reads each cell's display text row by row, e.g. "Bonus|pay|2027-01-20|50.50$"; an empty
        // cell leaves two bars side by side, as in "Undated|pay||0.01$".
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
    // The total of the listed rows, formatted as the grid formats amounts, e.g. "1050.50$".
    QString total() { return child<QLabel>("Label4_0")->text(); }
    // Counts the stored rows straight from the table, apart from the grid, so a refused or failed
    // save is shown to have written nothing.
    qint64 storedCount()
    {
        budget::Statement statement = session.db.prepare(QStringLiteral("SELECT count(*) FROM Revenus"));
        // next() must step onto the single result row before its column is read.
        statement.next();
        return statement.integer(0);
    }
    // Source and description are set outright, but the amount is typed key by key because the
    // amount field shapes digits as they come: "12345" reads "123.45" and "7" reads "0.07".
    void typeEntry(const QString& source, const QString& description, const QString& digits)
    {
        child<QLineEdit>("Text1")->setText(source);
        child<QPlainTextEdit>("Text2")->setPlainText(description);
        auto* amount = child<platform::AmountEdit>("TxtMontant");
        amount->setFocus();
        QTest::keyClicks(amount, digits);
    }
    void clickSave() { QTest::mouseClick(child<QPushButton>("BtnEnregistrer"), Qt::LeftButton); }

    testing_support::TempAppDir appDir;
    // Today is 20 January 2027, so the month listing is January 2027 and the year listing is 2027;
    // the listing tests rely on this date.
    testing_support::FixedClock clock{QDate(2027, 1, 20)};
    testing_support::ScriptedDialogs dialogs;
    platform::Session session;
    testing_support::FakeWorkspace workspace{session};
    // Both stay null until open() finds the form.
    income::frmRevenus* form = nullptr;
    QTableView* grid = nullptr;
};

TEST_F(IncomeWindowTest, OpensOnTheMonthWithEmptyFieldsAndClosesTheOtherWindows)
{
    // The month listing (Option1_2) is the default, and the date field starts at today in ISO
    // form.
    open();
    EXPECT_TRUE(child<QRadioButton>("Option1_2")->isChecked());
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), "");
    EXPECT_EQ(child<platform::AmountEdit>("TxtMontant")->text(), "0.00");
    EXPECT_EQ(child<QLineEdit>("Text3")->text(), "2027-01-20");
    EXPECT_EQ(total(), "0.00$");
    // Requests are recorded as "action:Window" strings; contains() ignores their order and any
    // other requests.
    for (const char* request : {"hideWindow:ExpenseEntry", "hideWindow:Search", "closeWindow:Results",
                                "closeWindow:AutoPlanning", "closeWindow:ManualPlanning"})
        EXPECT_TRUE(workspace.requests.contains(QString::fromLatin1(request))) << request;
    EXPECT_GE(workspace.count(QStringLiteral("refreshStatusTotals")), 1);
    const QAbstractItemModel* model = grid->model();
    // Column 3 of the grid holds the amount.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Amount received");
    // Inputs are named by their labels, picture buttons by their tooltips.
    const std::pair<const char*, const char*> names[] = {
        {"Text1", "Source"},
        {"Text2", "Description"},
        {"Text3", "Date"},
        {"TxtMontant", "Amount received"},
        {"Command1", "Delete the selected income"},
        {"Command2", "Choose a new date with the calendar"},
        {"BtnEnregistrer", "Save your new income"},
    };
    // An ASSERT stops before a null interface would be used.
    for (const auto& [control, name] : names) {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(child<QWidget>(control));
        ASSERT_NE(found, nullptr) << control;
        EXPECT_EQ(found->text(QAccessible::Name), name) << control;
    }
}

TEST_F(IncomeWindowTest, ListsTheMonthTheYearOrAllInJanuaryWithTheirTotals)
{
    addIncome("Salary", QDate(2027, 1, 5), 100000);
    addIncome("Bonus", QDate(2027, 1, 20), 5050);
    addIncome("December", QDate(2026, 12, 31), 3000);
    addIncome("Old", QDate(1850, 6, 1), 1);
    addIncome("Far", QDate(2999, 6, 1), 2);
    open();
    const QStringList january = {"Bonus|pay|2027-01-20|50.50$", "Salary|pay|2027-01-05|1000.00$"};
    EXPECT_EQ(listed(), january);
    EXPECT_EQ(total(), "1050.50$");

    // Switching the listing must ask for exactly one more status refresh.
    const int refreshes = workspace.count(QStringLiteral("refreshStatusTotals"));
    QTest::mouseClick(child<QRadioButton>("Option1_1"), Qt::LeftButton);
    EXPECT_EQ(listed(), january); // never the previous December
    EXPECT_EQ(total(), "1050.50$");
    EXPECT_EQ(workspace.count(QStringLiteral("refreshStatusTotals")), refreshes + 1);

    QTest::mouseClick(child<QRadioButton>("Option1_0"), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"Far|pay|2999-06-01|0.02$", "Bonus|pay|2027-01-20|50.50$",
                                     "Salary|pay|2027-01-05|1000.00$", "December|pay|2026-12-31|30.00$",
                                     "Old|pay|1850-06-01|0.01$"}));
    EXPECT_EQ(total(), "1080.53$");
}

// Incomes of one date list the newest saved first, whatever their amounts
// (the date index holds them by amount); one without a date lists last.
TEST_F(IncomeWindowTest, IncomesOfOneDateListTheNewestFirst)
{
    // The four rows of 5 January are inserted A, B, D, E and listed E, D, B, A, the reverse of
    // saving; ordered by amount, B and E (both 1.00) would sit together. Undated is inserted third
    // but listed last.
    addIncome("A", QDate(2027, 1, 5), 300);
    addIncome("B", QDate(2027, 1, 5), 100);
    addIncome("Undated", QDate(), 1);
    addIncome("C", QDate(2027, 1, 6), 50);
    addIncome("D", QDate(2027, 1, 5), 200);
    addIncome("E", QDate(2027, 1, 5), 100);
    open();
    // The everything listing is needed because an undated income matches no month.
    QTest::mouseClick(child<QRadioButton>("Option1_0"), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"C|pay|2027-01-06|0.50$", "E|pay|2027-01-05|1.00$", "D|pay|2027-01-05|2.00$",
                                     "B|pay|2027-01-05|1.00$", "A|pay|2027-01-05|3.00$", "Undated|pay||0.01$"}));
}

// Each row shows its own description as stored, also when the rows of one
// date are put newest first: accents and a leading byte order mark kept,
// Null shown empty.
TEST_F(IncomeWindowTest, EachRowShowsItsOwnDescriptionAsStored)
{
    testing_support::quietly(session.db, [&] {
        // The doubled quote in 'prime d''été' is SQL escaping and stores one apostrophe. The raw
        // amount 30000 is listed as 3.00$, so stored amounts are in ten-thousandths of a unit.
        session.db.exec(QStringLiteral(
            "INSERT INTO Revenus (Source, Description, DateRevenus, Montant) VALUES "
            "('A', 'first of the day', '2027-01-05', 30000), ('B', NULL, '2027-01-05', 10000), "
            "('C', 'prime d''été', '2027-01-06', 5000), ('D', char(65279) || 'marked', '2027-01-05', 20000), "
            "('E', '', '2027-01-05', 10000)"));
    });
    open();
    QTest::mouseClick(child<QRadioButton>("Option1_0"), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"C|prime d'été|2027-01-06|0.50$", "E||2027-01-05|1.00$",
                                     QStringLiteral("D|") + QChar(0xFEFF) + "marked|2027-01-05|2.00$",
                                     "B||2027-01-05|1.00$", "A|first of the day|2027-01-05|3.00$"}));
}

// Each case fills the fields that earlier checks look at, so exactly the next check fires. The
// order is: empty source, empty description, zero amount, then lengths one over the limits, then
// control characters in the source and in the description.
TEST_F(IncomeWindowTest, RefusesInTheirOrderAndWritesNothing)
{
    open();
    // One over the limits of 50 and 255 characters.
    const QString longSource(51, QChar('s'));
    const QString longDescription(256, QChar('d'));
    struct Case {
        QString source, description, digits, message;
        const char* focused;
    };
    const Case cases[] = {
        {"", "", "", "Please enter the source of your new income.", "Text1"},
        {"Salary", "", "", "Please enter the description of your new income.", "Text2"},
        {"Salary", "January", "", "Please enter an amount larger than 0.00$", "TxtMontant"},
        {longSource, "January", "5",
         "The source of an income holds at most 50 characters; this one holds 51.", "Text1"},
        {"Salary", longDescription, "5",
         "The description of an income holds at most 255 characters; this one holds 256.", "Text2"},
        {QStringLiteral("Sal\u0000ary"), "January", "5",
         "The source of an income cannot hold a control character (a line break, a tab...).", "Text1"},
        {"Salary", QStringLiteral("Jan\u0007uary"), "5",
         "The description of an income cannot hold a control character other than a line break or a tab.", "Text2"},
        // Counted in characters: 255 characters outside the 16-bit range pass.
        {"Salary", QString(QStringLiteral("\U0001F600")).repeated(256), "5",
         "The description of an income holds at most 255 characters; this one holds 256.", "Text2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Reset because typing appends digits: the "5" left by one case followed by another "5"
        // would read 0.55, and the third case types nothing and needs 0.00 to meet the amount
        // refusal.
        child<platform::AmountEdit>("TxtMontant")->setText(QStringLiteral("0.00"));
        typeEntry(c.source, c.description, c.digits);
        clickSave();
        // Stops before dereferencing a missing dialog.
        ASSERT_NE(dialogs.last(), nullptr);
        EXPECT_EQ(dialogs.last()->title, "Information");
        EXPECT_EQ(dialogs.last()->text, c.message);
        // Focus goes to the control whose check refused the save.
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(c.focused));
        EXPECT_EQ(child<QLineEdit>("Text1")->text(), c.source); // kept as typed
        // Checked after every case, so no refusal in the sequence writes a row.
        EXPECT_EQ(storedCount(), 0);
    }
    // A refused save never discards the follow-up.
    EXPECT_EQ(workspace.count(QStringLiteral("discardFollowUp")), 0);
}

TEST_F(IncomeWindowTest, EnterInTheAmountSavesClearsTheFieldsAndDiscardsTheFollowUp)
{
    open();
    const int refreshes = workspace.count(QStringLiteral("refreshStatusTotals"));
    // Return is pressed in the amount field, so the save is triggered from the keyboard rather
    // than the button.
    typeEntry(QStringLiteral("Mom's gift"), QStringLiteral("Birthday"), QStringLiteral("12345"));
    auto* amount = child<platform::AmountEdit>("TxtMontant");
    EXPECT_EQ(amount->text(), "123.45");
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(listed(), QStringList({"Mom's gift|Birthday|2027-01-20|123.45$"}));
    EXPECT_EQ(total(), "123.45$");
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), "");
    EXPECT_EQ(child<QPlainTextEdit>("Text2")->toPlainText(), "");
    EXPECT_EQ(amount->text(), "0.00");
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("Text1"));
    // One successful save asks for exactly one discard of the follow-up.
    EXPECT_EQ(workspace.count(QStringLiteral("discardFollowUp")), 1);
    EXPECT_GT(workspace.count(QStringLiteral("refreshStatusTotals")), refreshes);

    // A date chosen in the calendar far in the past is saved, and listed with all income only.
    form->setCalendarDate(QDate(1801, 2, 3));
    // The date field shows the chosen date in ISO form before the save.
    EXPECT_EQ(child<QLineEdit>("Text3")->text(), "1801-02-03");
    typeEntry(QStringLiteral("Heritage"), QStringLiteral("Old"), QStringLiteral("7"));
    clickSave();
    // Still one row: the month listing is January 2027, and 1801 falls outside it.
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(storedCount(), 2);
    QTest::mouseClick(child<QRadioButton>("Option1_0"), Qt::LeftButton);
    // Oldest last in the everything listing.
    EXPECT_EQ(listed().last(), "Heritage|Old|1801-02-03|0.07$");
    EXPECT_EQ(child<QLineEdit>("Text3")->text(), "2027-01-20"); // today again after the save
}

TEST_F(IncomeWindowTest, TheCalendarServesTheDateFromTheButtonOrEnter)
{
    open();
    // The button makes the form the calendar's client and asks the workspace to show the calendar.
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_EQ(workspace.calendarClient, static_cast<platform::CalendarClient*>(form));
    EXPECT_EQ(workspace.count(QStringLiteral("showWindow:Calendar")), 1);
    auto* date = child<QLineEdit>("Text3");
    date->setFocus();
    // Enter in the date field shows the calendar a second time instead of editing the text.
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(workspace.count(QStringLiteral("showWindow:Calendar")), 2);
    EXPECT_EQ(date->text(), "2027-01-20"); // not typed into
    // calendarDate() still gives today, since nothing was typed into the date field.
    EXPECT_EQ(form->calendarDate(), QDate(2027, 1, 20));
}

// Tab follows the reading order, leaves the grid at once, and comes back
// round; Shift+Tab goes the other way.
TEST_F(IncomeWindowTest, TabFollowsTheReadingOrderAndLeavesTheGrid)
{
    // Two rows, so the grid has a row below row 0 for the Down arrow.
    addIncome("Salary", QDate(2027, 1, 5), 100000);
    addIncome("Bonus", QDate(2027, 1, 6), 5000);
    open();
    const QStringList order = {"DBGrid1", "Text1", "Text2", "Text3", "Command2", "TxtMontant", "BtnEnregistrer"};
    grid->setFocus();
    QStringList visited;
    // Starting on the grid, six Tabs should visit order[1] through order[6], never a second grid
    // cell.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, order.mid(1));
    // From BtnEnregistrer, Shift+Tab walks order[5] back down to order[0], ending on the grid.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), order[i]);
    }
    // Within the grid, the arrows move.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Down moves from row 0 to row 1 and keeps focus in the grid.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(IncomeWindowTest, DeleteAsksFirstAndHonoursBothAnswers)
{
    open();
    // Nothing listed: nothing asked.
    grid->setFocus();
    // An empty listing means no current income, so Delete asks nothing.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(dialogs.shown.empty());

    addIncome("Salary", QDate(2027, 1, 5), 100000);
    addIncome("Bonus", QDate(2027, 1, 10), 5000);
    // Re-clicking the month option reloads the listing, since addIncome wrote behind the views.
    QTest::mouseClick(child<QRadioButton>("Option1_2"), Qt::LeftButton);
    // Newest first puts Bonus (the 10th) at row 0 and Salary (the 5th) at row 1.
    grid->setCurrentIndex(grid->model()->index(1, 0)); // Salary
    dialogs.answers = {platform::Answer::No};
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.last()->title, "Deletion of an income");
    EXPECT_EQ(dialogs.last()->text, "Do you really want to erase this income? It will be unretrievable. ");
    EXPECT_EQ(dialogs.last()->buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(dialogs.last()->defaultAnswer, platform::Answer::No); // Enter keeps the income
    // Answering No leaves both incomes stored and discards no follow-up.
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(workspace.count(QStringLiteral("discardFollowUp")), 0);

    const int refreshes = workspace.count(QStringLiteral("refreshStatusTotals"));
    dialogs.answers = {platform::Answer::Yes};
    // This time the delete comes from the Command1 button, answered Yes.
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    // Only Salary went; Bonus remains with a total of 50.00$.
    EXPECT_EQ(listed(), QStringList({"Bonus|pay|2027-01-10|50.00$"}));
    EXPECT_EQ(total(), "50.00$");
    EXPECT_EQ(workspace.count(QStringLiteral("discardFollowUp")), 1);
    EXPECT_GT(workspace.count(QStringLiteral("refreshStatusTotals")), refreshes);
}

TEST_F(IncomeWindowTest, AReadOnlyBudgetReportsTheFailedSaveAndDelete)
{
    addIncome("Salary", QDate(2027, 1, 5), 100000);
    open();
    session.db.exec(QStringLiteral("PRAGMA query_only = ON"));
    typeEntry(QStringLiteral("Bonus"), QStringLiteral("January"), QStringLiteral("5"));
    clickSave();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "ERROR");
    EXPECT_FALSE(dialogs.last()->text.isEmpty());
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), "Bonus"); // kept as typed
    // The typed "5" stays as 0.05, so a failed save clears nothing.
    EXPECT_EQ(child<platform::AmountEdit>("TxtMontant")->text(), "0.05");

    dialogs.answers = {platform::Answer::Yes};
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    // Answering Yes still leads to a failure report, titled "Information", and the row stays.
    ASSERT_EQ(dialogs.shown.size(), 3u); // the failed save, the question, the failed delete
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(workspace.count(QStringLiteral("discardFollowUp")), 0);
}

} // namespace

// The question box presses the default answer it is given on Enter.
TEST(QuestionBox, TheDefaultButtonIsTheDefaultAnswer)
{
    // Each pair is an answer given to the box and the button Enter should press for it.
    for (const auto& [answer, button] : {std::pair{platform::Answer::No, QMessageBox::No},
                                         std::pair{platform::Answer::Yes, QMessageBox::Yes}}) {
        const auto box = platform::makeMessageBox(nullptr, platform::MessageIcon::Question,
                                                  platform::MessageButtons::YesNo, QStringLiteral("Deletion"),
                                                  QStringLiteral("Erase?"), answer);
        // The box's default button must be the one that matches the given answer.
        EXPECT_EQ(box->defaultButton(), box->button(button));
    }
}

// The monthly follow-up on a stand-in main window: its months, the fill of a
// small budget across a year boundary, the steps and their history, the
// menu command's refusal, and the HTML report.
#include "PlanningFixtures.h"

#include "budget/Dates.h"
#include "planning/FollowUpLogic.h"
#include "planning/FollowUpReport.h"
#include "planning/Install.h"
#include "planning/SuiviCumul.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>


namespace {

// Records what is handed to the desktop; `opens` false: nothing opens it.
class RecordingShell final : public platform::Shell {
public:
    // Installing itself on construction sends every desktop open made while this object lives to
    // the recorder, so a report test sees the URL and no program starts.
    RecordingShell() { platform::install(static_cast<platform::Shell*>(this)); }
    // Uninstalling on destruction means no installed shell still points at this object once the
    // test's scope ends.
    ~RecordingShell() override { platform::install(static_cast<platform::Shell*>(nullptr)); }
    bool open(const QUrl& target) override
    {
        // Each call is kept in order, so a test can count the opens asked for; a failed write must
        // add none.
        opened.push_back(target);
        // Setting `opens` to false makes the desktop refuse the file, so a test can check the
        // message shown for that case.
        return opens;
    }
    std::vector<QUrl> opened;
    bool opens = true;
};

// The window is the given month followed by the three before it, newest first. For month 1 of 1998
// the three earlier months fall in 1997, so months 1 to 3 cover each way the window can cross the
// year, and months 4 and 12 cover none.
TEST(ComputeMonthWindow, ThePreviousThreeMonthsAcrossTheYear)
{
    using budget::MonthYear;
    struct Case {
        int month;
        std::array<MonthYear, 4> window;
    };
    const Case cases[] = {
        {1, {{{1, 1998}, {12, 1997}, {11, 1997}, {10, 1997}}}},
        {2, {{{2, 1998}, {1, 1998}, {12, 1997}, {11, 1997}}}},
        {3, {{{3, 1998}, {2, 1998}, {1, 1998}, {12, 1997}}}},
        {4, {{{4, 1998}, {3, 1998}, {2, 1998}, {1, 1998}}}},
        {12, {{{12, 1998}, {11, 1998}, {10, 1998}, {9, 1998}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget::ComputeMonthWindow(c.month, 1998), c.window) << c.month;
}

// A budget of known sums over October 2025 to January 2026, today 15 January 2026.
class FollowUpTest : public PlanningTest {
protected:
    // Amounts are given as text and stored in ten-thousandths, so the income of 9000000 shows as
    // 900.00$. The window from January 2026 is January, December, November and October. The rent
    // of 1 February and the 2024 expense fall outside it, yet Old still gets a row of zeros in the
    // expected grid. Snapshot category and month names are spelled in mixed case to show that they
    // still match.
    FollowUpTest()
    {
        clock.day = QDate(2026, 1, 15);
        session.monthWindow = budget::ComputeMonthWindow(1, 2026);
        addExpense(QStringLiteral("Food"), QDate(2025, 10, 3), QStringLiteral("10"));
        addExpense(QStringLiteral("Food"), QDate(2025, 12, 31), QStringLiteral("20"));
        addExpense(QStringLiteral("FOOD"), QDate(2026, 1, 1), QStringLiteral("5")); // the same category
        addExpense(QStringLiteral("Rent"), QDate(2025, 11, 1), QStringLiteral("500"));
        addExpense(QStringLiteral("Rent"), QDate(2026, 1, 31), QStringLiteral("500"));
        addExpense(QStringLiteral("Rent"), QDate(2026, 2, 1), QStringLiteral("9999")); // after the window
        addExpense(QStringLiteral("Old"), QDate(2024, 1, 1), QStringLiteral("1"));
        addSnapshot(QStringLiteral("Food"), QStringLiteral("JANUARY"), 2026, QStringLiteral("0"), QStringLiteral("100"));
        addSnapshot(QStringLiteral("food"), QStringLiteral("DECEMBER"), 2025, QStringLiteral("0"), QStringLiteral("90"));
        addSnapshot(QStringLiteral("Food"), QStringLiteral("November"), 2025, QStringLiteral("0"), QStringLiteral("80"));
        addSnapshot(QStringLiteral("Rent"), QStringLiteral("JANUARY"), 2026, QStringLiteral("0"), QStringLiteral("600"));
        // A category without expenses: no row, yet counted in the planned total.
        addSnapshot(QStringLiteral("Car"), QStringLiteral("JANUARY"), 2026, QStringLiteral("0"), QStringLiteral("50"));
        exec(QStringLiteral("INSERT INTO Revenus (Source, Description, DateRevenus, Montant) VALUES "
                            "('Pay', '', '2025-12-15', 9000000), ('Pay', '', '2026-01-10', 10000000)"));
    }

    // The follow-up is reached through the Suivi menu command, as a user reaches it; the grid and
    // the bar are then found by object name.
    void open()
    {
        planning::install(workspace, session);
        showWorkspace();
        ASSERT_TRUE(workspace.runCommand(QStringLiteral("Suivi")));
        form = qobject_cast<planning::SuiviCumul*>(workspace.findWindow(planning::FollowUpWindow));
        ASSERT_NE(form, nullptr);
        grid = testing_support::namedChild<QTableView>(form, "Grid1");
        bar = testing_support::namedChild<QScrollBar>(form, "HScroll1");
    }

    // Column 0 is the category, then planned and realised for each month from oldest to newest, so
    // column 8 is the newest month's realised amount.
    QStringList gridRows() const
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
    // Reads the labels named `array_0` to `array_{count-1}`: Label3 holds the month names oldest
    // first, Label4 the planned and realised totals in pairs, and Label9 the income of each month.
    QStringList labels(const char* array, int count) const
    {
        QStringList texts;
        for (int k = 0; k < count; ++k)
            texts << form->findChild<QLabel*>(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(k))->text();
        return texts;
    }
    // How many months back the bar is: 0 at the start, growing towards the past.
    void scrollTo(int value) { bar->setValue(bar->maximum() - value); }

    // Set by open(); they stay null in a test that never opens the window.
    planning::SuiviCumul* form = nullptr;
    QTableView* grid = nullptr;
    QScrollBar* bar = nullptr;
};

// Food's November planned 80 comes from a snapshot whose month is spelled "November", and
// December's 90 comes from one named "food". Six stars mark a month without a snapshot. January's
// planned total of 750 is 100 + 600 + 50 and includes Car, which has no row. January's realised
// total of 505 is 5 + 500, without the 9999 of 1 February.
TEST_F(FollowUpTest, FillsFourMonthsAcrossTheYearWithMarkersAndTotals)
{
    open();
    EXPECT_EQ(labels("Label3", 4),
              QStringList({"OCTOBER 2025", "NOVEMBER 2025", "DECEMBER 2025", "JANUARY 2026"}));
    EXPECT_EQ(gridRows(), QStringList({
                              "Food|******|10.00$|80.00$|0.00$|90.00$|20.00$|100.00$|5.00$",
                              "Old|******|0.00$|******|0.00$|******|0.00$|******|0.00$",
                              "Rent|******|0.00$|******|500.00$|******|0.00$|600.00$|500.00$",
                          }));
    EXPECT_EQ(labels("Label4", 8), QStringList({"0.00$", "10.00$", "80.00$", "500.00$", "90.00$", "20.00$",
                                                "750.00$", "505.00$"}));
    EXPECT_EQ(labels("Label9", 4), QStringList({"0.00$", "0.00$", "900.00$", "1000.00$"}));
}

TEST_F(FollowUpTest, EachRealisedAmountIsTheSumOfTheExpensesItsDrillDownLists)
{
    open();
    const QAbstractItemModel* model = grid->model();
    // Entry 0 is January, the newest month in the window, shown in column 8 and in label 7; entry
    // 3 is October, shown in column 2 and in label 1.
    for (int entry = 0; entry < 4; ++entry) {
        const budget::MonthYear month = session.monthWindow[std::size_t(entry)];
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString category = model->index(row, 0).data().toString();
            const budget::SearchResult found =
                budget::runExpenseSearch(db(), planning::drillDownQuery(month, category));
            // The cell must match the total of the very query its drill-down runs, so the two
            // views cannot disagree.
            EXPECT_EQ(found.statistics.total.toDisplayText(QChar('.')), model->index(row, 8 - 2 * entry).data())
                << category.toStdString() << " " << entry;
            // The statistics must describe exactly the rows listed, no more and no fewer.
            EXPECT_EQ(qint64(found.rowids.size()), found.statistics.count);
        }
        // With no category the query covers every expense of the month, which must match that
        // month's realised total.
        const budget::SearchResult month_ = budget::runExpenseSearch(db(), planning::drillDownQuery(month, std::nullopt));
        EXPECT_EQ(month_.statistics.total.toDisplayText(QChar('.')), labels("Label4", 8)[7 - 2 * entry]) << entry;
    }
    // January's FOOD and Food are one category: its cell lists the one expense.
    EXPECT_EQ(budget::runExpenseSearch(db(), planning::drillDownQuery({1, 2026}, QStringLiteral("Food"))).rowids.size(), 1u);
    // Only the Food expense of 31 December, worth 20, falls in December, so minimum, maximum,
    // average and total are all 20.00$.
    const budget::SearchStatistics december =
        budget::runExpenseSearch(db(), planning::drillDownQuery({12, 2025}, std::nullopt)).statistics;
    EXPECT_EQ(platform::statisticsTexts(december, QChar('.')),
              (platform::StatisticsTexts{"Minimum : 20.00$", "Maximum : 20.00$", "Average : 20.00$", "Total : 20.00$",
                                         "Expense count : 1"}));
}

// A budget as plain sqlite3 writes it: its name fields compare bytes, yet
// Food and food are one row, named as the category spells itself, and the
// drill-down lists every expense of it.
TEST_F(FollowUpTest, PlainStoredFormsGroupTheCategoryInAnyLetterCase)
{
    // The three expenses add up to 12300 + 1000000 + 100 = 1012400 ten-thousandths, shown as
    // 101.24$. The Suivi row spelled FOOD gives January's planned 100.00$.
    testing_support::openStoredFormBudget(
        session, appDir.file(QStringLiteral("plain.bgd")),
        "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois) VALUES ('Food', 0, 1000000);"
        "INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
        "('food', '2026-01-05', 12300, 'Cash'), ('Food', '2026-01-01', 1000000, 'Cash'), "
        "('FOOD', '2026-01-15', 100, 'Cash');"
        "INSERT INTO Suivi VALUES ('FOOD', 2026, 'JANUARY', 0, 1000000);");
    open();
    EXPECT_EQ(gridRows(), QStringList{"Food|******|0.00$|******|0.00$|******|0.00$|100.00$|101.24$"});
    EXPECT_EQ(budget::runExpenseSearch(db(), planning::drillDownQuery({1, 2026}, QStringLiteral("Food"))).rowids.size(),
              3u);

    // Recording the shell keeps the report from being opened on the desktop while the button
    // writes it.
    RecordingShell shell;
    QTest::mouseClick(testing_support::namedChild<QPushButton>(form, "Command2"), Qt::LeftButton);
    QFile report(appDir.file(QStringLiteral("Follow-up.htm")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    EXPECT_TRUE(bytes.contains("<small>101.24$</small>"));
    // The report names the category only as the category table spells it.
    EXPECT_FALSE(bytes.contains("food") || bytes.contains("FOOD"));
}

TEST_F(FollowUpTest, StepsBackAndForwardAsFarAsTheBarMoves)
{
    open();
    const QStringList startRows = gridRows();
    const QStringList startTotals = labels("Label4", 8) + labels("Label9", 4);

    // One step back shows December to September. September came in by a step, so where it has no
    // snapshot it shows five stars, not the six shown for the months present at opening.
    scrollTo(1);
    EXPECT_EQ(labels("Label3", 4),
              QStringList({"SEPTEMBER 2025", "OCTOBER 2025", "NOVEMBER 2025", "DECEMBER 2025"}));
    EXPECT_EQ(gridRows().first(), "Food|*****|0.00$|******|10.00$|80.00$|0.00$|90.00$|20.00$");
    EXPECT_EQ(session.monthWindow, budget::ComputeMonthWindow(12, 2025));
    EXPECT_EQ(labels("Label4", 8), QStringList({"0.00$", "0.00$", "0.00$", "10.00$", "80.00$", "500.00$",
                                                "90.00$", "20.00$"}));

    scrollTo(0);
    EXPECT_EQ(labels("Label3", 4),
              QStringList({"OCTOBER 2025", "NOVEMBER 2025", "DECEMBER 2025", "JANUARY 2026"}));
    // Returning to the start gives back exactly the totals shown at opening.
    EXPECT_EQ(labels("Label4", 8) + labels("Label9", 4), startTotals);
    // The month that came back in shows the step's marker.
    QStringList expected = startRows;
    // Old has no January snapshot, so January, brought back by the step, now shows the five-star
    // marker; Food and Rent show their snapshot amounts.
    expected[1] = "Old|******|0.00$|******|0.00$|******|0.00$|*****|0.00$";
    EXPECT_EQ(gridRows(), expected);

    // A drag moves as many months as dragged, and the thumb stays where the window is.
    scrollTo(5);
    // Five months back from January 2026 is August 2025.
    EXPECT_EQ(labels("Label3", 4).last(), "AUGUST 2025");
    EXPECT_EQ(bar->value(), bar->maximum() - 5);
    scrollTo(2);
    // Going from 5 back to 2 back moves three months forward, to November 2025.
    EXPECT_EQ(labels("Label3", 4).last(), "NOVEMBER 2025");
    scrollTo(0);
    EXPECT_EQ(labels("Label3", 4).last(), "JANUARY 2026");
    EXPECT_EQ(session.monthWindow, budget::ComputeMonthWindow(1, 2026));

    // No click is lost: a right arrow at the start does nothing, the next left arrow steps back.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(labels("Label3", 4).last(), "JANUARY 2026");
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(labels("Label3", 4).last(), "DECEMBER 2025");
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(labels("Label3", 4).last(), "JANUARY 2026");
    // The thumb is back at the maximum, which stands for the window that ends in the current
    // month.
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(FollowUpTest, ScreenReadersReadTheTotalsAndTheColumnsAsShown)
{
    open();
    // Label4_7 is the last of the eight totals, January's realised total, which a screen reader
    // names month 4.
    auto* total = testing_support::namedChild<QLabel>(form, "Label4_7");
    QAccessibleInterface* totalReader = QAccessible::queryAccessibleInterface(total);
    ASSERT_NE(totalReader, nullptr);
    EXPECT_EQ(totalReader->text(QAccessible::Name), "Realised total, month 4");
    EXPECT_FALSE(total->text().isEmpty());
    EXPECT_EQ(totalReader->text(QAccessible::Value), total->text());

    QAccessibleInterface* gridReader =
        QAccessible::queryAccessibleInterface(testing_support::namedChild<QTableView>(form, "Grid1"));
    ASSERT_NE(gridReader, nullptr);
    ASSERT_NE(gridReader->tableInterface(), nullptr);
    EXPECT_EQ(gridReader->tableInterface()->columnDescription(0), "Categories");
    EXPECT_EQ(gridReader->tableInterface()->columnDescription(1), "OCTOBER 2025 Planned");
    EXPECT_EQ(gridReader->tableInterface()->columnDescription(8), "JANUARY 2026 Realised");
    scrollTo(1);
    // After one step, column 8 describes December: the column descriptions follow the window.
    EXPECT_EQ(gridReader->tableInterface()->columnDescription(8), "DECEMBER 2025 Realised");
}

TEST_F(FollowUpTest, AStepWithoutAnyExpenseLeftIsToldAndChangesNothing)
{
    open();
    // Emptying the expenses after opening makes the next step find none.
    exec(QStringLiteral("DELETE FROM \"Dépenses\""));
    scrollTo(1);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_EQ(dialogs.last()->text, "Impossible to make a follow-up because there is no expense in the database: " +
                                        session.budgetPath);
    EXPECT_EQ(labels("Label3", 4).last(), "JANUARY 2026");
    EXPECT_EQ(session.monthWindow, budget::ComputeMonthWindow(1, 2026));
    EXPECT_EQ(bar->value(), bar->maximum()); // the thumb stays where the window is
}

// A hundred steps back from January 2026 reach January 2018 after 96 months and September 2017
// after four more. The bar then sits at its minimum, so its range is a hundred months.
TEST_F(FollowUpTest, GoesBackAHundredMonthsAndReturns)
{
    open();
    scrollTo(0);
    for (int value = 1; value <= 100; ++value)
        scrollTo(value);
    EXPECT_EQ(labels("Label3", 4).last(), "SEPTEMBER 2017");
    EXPECT_EQ(bar->value(), bar->minimum()); // no further
    for (int value = 99; value >= 0; --value)
        scrollTo(value);
    EXPECT_EQ(labels("Label3", 4),
              QStringList({"OCTOBER 2025", "NOVEMBER 2025", "DECEMBER 2025", "JANUARY 2026"}));
    // On the way back, each Rent month without a snapshot came in by a step, so October to
    // December show five stars; January keeps its 600.
    EXPECT_EQ(gridRows().last(), "Rent|*****|0.00$|*****|500.00$|*****|0.00$|600.00$|500.00$");
    EXPECT_EQ(session.monthWindow, budget::ComputeMonthWindow(1, 2026));
}

TEST_F(FollowUpTest, HidesWhenLeftKeepsItsMonthsAndGoesBackToTodayOnceGone)
{
    open();
    scrollTo(1);
    // Losing activation hides the window but does not close it, and the status totals are
    // refreshed.
    workspace.area.setActiveSubWindow(nullptr); // another window in use
    EXPECT_TRUE(workspace.requests.contains(QStringLiteral("hideWindow:FollowUp")));
    EXPECT_GE(workspace.count(QStringLiteral("refreshStatusTotals")), 1);
    // Running the command again shows the same form, still on December.
    ASSERT_TRUE(workspace.runCommand(QStringLiteral("Suivi")));
    EXPECT_EQ(workspace.findWindow(planning::FollowUpWindow), form);
    EXPECT_EQ(labels("Label3", 4).last(), "DECEMBER 2025");

    workspace.closeWindow(planning::FollowUpWindow);
    settle();
    // Only closing the window resets the session's months to the window of the clock's month.
    EXPECT_EQ(session.monthWindow, budget::ComputeMonthWindow(1, 2026));
}

TEST_F(FollowUpTest, TheMenuRefusesABudgetWithoutExpense)
{
    exec(QStringLiteral("DELETE FROM \"Dépenses\""));
    planning::install(workspace, session);
    // The command itself still runs, but it opens no window and only shows a message.
    ASSERT_TRUE(workspace.runCommand(QStringLiteral("Suivi")));
    EXPECT_EQ(workspace.findWindow(planning::FollowUpWindow), nullptr);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_EQ(dialogs.last()->text,
              "You must have at least 1 expense in your database to be able to make a follow-up.");
}

TEST_F(FollowUpTest, TheReportCopiesTheDisplayEscapedInUtf8)
{
    // Giving Old a name full of HTML special characters checks the escaping. Deleting Rent leaves
    // two categories: Food and the renamed one.
    exec(QStringLiteral("UPDATE \"Dépenses\" SET \"Catégorie\" = '<b>R&D</b> \"é\"' WHERE \"Catégorie\" = 'Old'"));
    exec(QStringLiteral("DELETE FROM \"Dépenses\" WHERE \"Catégorie\" = 'Rent'"));
    open();
    RecordingShell shell;
    QTest::mouseClick(testing_support::namedChild<QPushButton>(form, "Command2"), Qt::LeftButton);
    const QString path = appDir.file(QStringLiteral("Follow-up.htm"));
    // The report is opened once, by its file URL, and no message is shown.
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened.front(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(dialogs.shown.empty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // After the final CR LF is dropped, every line but the last must still end in CR, so each line
    // of the file ends in CR LF.
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    // Thirteen lines come before the first category, then nine for each category (its name and
    // eight amounts), nine for the expense totals, nine for the income totals and one to close: 13
    // + 18 + 9 + 9 + 1 = 50.
    ASSERT_EQ(lines.size(), 50); // two categories
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.endsWith('\r') || &line == &lines.back());
    EXPECT_EQ(lines[0], "<html><head><meta charset=\"utf-8\"><title>Monthly cumulative follow-up report</title></head>\r");
    EXPECT_TRUE(lines[7].contains("<strong>JANUARY 2026</strong></small></td></tr>"));
    const QByteArray category = QStringLiteral("<tr><td width=20% align=right bgcolor=#BAD1DC><small>&lt;b&gt;R&amp;D"
                                               "&lt;/b&gt; &quot;é&quot;</small></td>\r")
                                    .toUtf8();
    EXPECT_TRUE(lines[13] == category || lines[22] == category);
    EXPECT_TRUE(bytes.contains("<td width=10% align=right><small>******</small></td>"));
    EXPECT_TRUE(lines[31].contains("Expenses totals:</strong>"));
    // January's realised total is 5.00 because, with Rent deleted, the FOOD expense of 1 January
    // is the only January expense left.
    EXPECT_TRUE(lines[39].endsWith("<strong>5.00$</strong></small></td></tr>\r")); // January's realised
    EXPECT_TRUE(lines[40].contains("Income totals:</strong>"));
    EXPECT_EQ(lines[41], "<td width=10% align=right bgcolor=#CEEADC><small><strong>&nbsp;</strong></small></td>\r");
    EXPECT_EQ(lines[49], "</table></body></html>");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(appDir.path()).entryList(QDir::Files), QStringList({"Follow-up.htm", "test.bgd"}));
}

// Under its title the report draws the four months' planned and realised
// totals, as the charts draw them, inline.
TEST_F(FollowUpTest, TheReportDrawsTheMonthsTotalsAsAChart)
{
    open();
    RecordingShell shell;
    QTest::mouseClick(testing_support::namedChild<QPushButton>(form, "Command2"), Qt::LeftButton);
    QFile file(appDir.file(QStringLiteral("Follow-up.htm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString heading = QString::fromUtf8(file.readAll().split('\n').value(2));
    std::array<budget::MonthYear, 4> oldestFirst;
    std::array<planning::MonthTotals, 4> totals;
    for (std::size_t k = 0; k < 4; ++k) {
        // The session's window is newest first, so index 3 - k turns it into oldest first.
        oldestFirst[k] = session.monthWindow[3 - k];
        totals[k] = planning::followUpTotals(db(), oldestFirst[k]);
    }
    const QString chart = planning::followUpChartSvg(oldestFirst, totals, QChar('.'));
    EXPECT_TRUE(chart.startsWith(QStringLiteral("<svg ")));
    EXPECT_TRUE(chart.contains(QStringLiteral(">OCTOBER 2025</text>")));
    EXPECT_TRUE(chart.contains(QStringLiteral(">Realised</text>")));
    EXPECT_EQ(heading, QStringLiteral("<p align=center><big>Monthly cumulative follow-up report</big></p>"
                                      "<p align=center>") + chart + QStringLiteral("</p>\r"));
}

TEST_F(FollowUpTest, ALinkAtTheReportsPlaceIsReplacedNotFollowed)
{
    // A file elsewhere holding "kept" is linked from the report's path before the report is
    // written.
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("precious.txt"));
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("kept");
    precious.close();
    const QString path = appDir.file(QStringLiteral("Follow-up.htm"));
    ASSERT_TRUE(QFile::link(target, path));
    open();
    RecordingShell shell;
    QTest::mouseClick(testing_support::namedChild<QPushButton>(form, "Command2"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("kept"));
    // After writing, the target still holds "kept", and the report's path is a regular file with
    // content.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(QFileInfo(path).size() > 0);
}

TEST_F(FollowUpTest, TheReportTellsWhatFails)
{
    open();
    RecordingShell shell;
    // The desktop refuses to open the file, and the message must name the report's path.
    shell.opens = false;
    form->showReport();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_TRUE(dialogs.last()->text.contains(appDir.file(QStringLiteral("Follow-up.htm"))));

    // A directory in the report's place: it cannot be written.
    QFile::remove(appDir.file(QStringLiteral("Follow-up.htm")));
    // A directory at the report's path makes the write fail.
    ASSERT_TRUE(QDir(appDir.path()).mkdir(QStringLiteral("Follow-up.htm")));
    form->showReport();
    // The open count stays at one: a failed write asks the desktop for nothing.
    EXPECT_EQ(shell.opened.size(), 1u);
    EXPECT_TRUE(dialogs.last()->text.startsWith(QStringLiteral("The follow-up report could not be written to ") +
                                                appDir.file(QStringLiteral("Follow-up.htm"))));
}

} // namespace

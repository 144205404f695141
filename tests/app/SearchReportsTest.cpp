// The reports of the results window's "&Table" menu in the real main window:
// the files they write in the application directory, what the desktop is
// asked to open, and their messages.
#include "AppFixtures.h"

#include "search/Form1.h"
#include "support/WorkbookReader.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace app_testing;
using testing_support::namedChild;

namespace {

class SearchReportsTest : public ::testing::Test {
protected:
    // The fixture opens a fresh "reports.bgd" budget in the main window with three modes, three
    // categories and five expenses, then shows the search window. Tests reach its controls by
    // object name. Four expenses fall in the month the search window opens on; the one dated in
    // December lies outside its default dates.
    void SetUp() override
    {
        path = env.file(QStringLiteral("reports.bgd"));
        // Expense rows hold category, date, amount, mode, description, store and city. The reports
        // show the stored whole amount divided by 10000, so 100000 reads as 10.00$ and 9990000 as
        // 999.00$. The description with an ampersand and angle brackets is there to check the HTML
        // escaping.
        main = openInMainWindow(env, QStringLiteral("reports.bgd"), QStringLiteral(
                    "INSERT INTO Mode VALUES ('Cash'), ('Visa'), ('Cheque');"
                    "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food'), ('Rent'), ('Car');"
                    "INSERT INTO \"Dépenses\" VALUES "
                    "('Food', '2026-03-02', 100000, 'Cash', 'Bread & <butter>', 'Metro', 'Laval'),"
                    "('Food', '2026-03-10', 25000, 'Visa', NULL, NULL, NULL),"
                    "('Rent', '2026-03-01', 75000, 'Visa', 'March rent', NULL, NULL),"
                    "('Car', '2026-03-05', 5000, 'Cheque', 'Gas', 'Shell', NULL),"
                    "('Food', '2025-12-24', 9990000, 'Cash', 'Old', NULL, NULL)"));
        // A fatal failure in SetUp keeps Google Test from running the test body, so each test may
        // rely on main and form being set.
        ASSERT_NE(main, nullptr);
        // The "AfficherCon" entry shows the search window, which is then looked up as the main
        // window's "Form1" child.
        trigger(*main, "AfficherCon");
        form = main->findChild<QWidget*>(QStringLiteral("Form1"));
        ASSERT_NE(form, nullptr);
    }

    void check(const char* list, const QString& name) const
    {
        // Every item whose text matches exactly is checked. A name that is not listed leaves the
        // list as it was.
        for (QListWidgetItem* item : namedChild<QListWidget>(form, list)->findItems(name, Qt::MatchExactly))
            item->setCheckState(Qt::Checked);
    }
    QTableView* grid() const
    {
        // This returns null while no results window exists, so callers can tell whether a search
        // produced results.
        auto* results = main->findChild<QWidget*>(QStringLiteral("Form3"));
        return results ? namedChild<QTableView>(results, "DBGrid1") : nullptr;
    }
    void search() const
    {
        // The ASSERT only ends this helper, not the calling test.
        QTest::mouseClick(namedChild<QPushButton>(form, "Command1"), Qt::LeftButton);
        ASSERT_NE(grid(), nullptr);
    }
    QStringList reportLines() const
    {
        // The page is read as UTF-8 and split on CRLF, so index 3 is the page's fourth line.
        return QString::fromUtf8(env.readFile(env.file(QStringLiteral("Report.htm")))).split(QStringLiteral("\r\n"));
    }
    QJsonObject cell(const QJsonObject& book, const char* name) const
    {
        // Cells are keyed by A1-style names. A missing cell gives an empty object, whose "value"
        // then reads as an empty string or 0.
        return book.value("cells").toObject().value(QLatin1String(name)).toObject();
    }
    // This is null when no dialog was shown, so the tests assert on it before reading its fields.
    const testing_support::ScriptedDialogs::Shown* lastMessage() const { return env.dialogs.last(); }

    AppEnvironment env;
    // The recording shell keeps, in order, every URL the desktop is asked to open in "opened".
    // Clearing "opens" makes those requests fail.
    RecordingShell shell;
    QString path;
    std::unique_ptr<app::MDIForm1> main;
    // This is not owned: it points at a child of the main window.
    QWidget* form = nullptr;
};

TEST_F(SearchReportsTest, TheReportsFollowTheGridOrderAndTheShownFields)
{
    // The default search gives the four expenses of the month.
    search();
    // A heading click: ascending amounts.
    grid()->horizontalHeader()->sectionClicked(2);
    // Hiding the category leaves six fields in both reports.
    trigger(*main, "Categorie"); // F2 hides the category
    trigger(*main, "Rapport1");
    // Writing the HTML page asks the desktop to open it once, and no message is shown.
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(env.file(QStringLiteral("Report.htm"))));
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty());
    const QStringList lines = reportLines();
    // The table's opening line is compared whole, its width included.
    EXPECT_EQ(lines[3], "<table border=1 cellspacing=0 cellpadding=5 width=1015>");
    // Only amount cells are right-aligned, so these lines give the amounts in report order. They
    // follow the ascending sort: 0.50, 2.50, 7.50 and then 10.00. December's 999.00$ is absent.
    QStringList amounts;
    for (const QString& line : lines)
        if (line.startsWith("<td align=right>"))
            amounts << line;
    EXPECT_EQ(amounts, (QStringList{"<td align=right><small>0.50$</small></td>",
                                    "<td align=right><small>2.50$</small></td>",
                                    "<td align=right><small>7.50$</small></td>",
                                    "<td align=right><small>10.00$</small></td>"}));
    // The page escapes the ampersand and the angle brackets of the description.
    EXPECT_TRUE(lines.contains("<td><small>Bread &amp; &lt;butter&gt;</small></td>"));

    // "Rapport" writes the workbook and asks for it to be opened, the second request of the test.
    trigger(*main, "Rapport");
    ASSERT_EQ(shell.opened.size(), 2u);
    EXPECT_EQ(shell.opened[1], QUrl::fromLocalFile(env.file(QStringLiteral("Report.xlsx"))));
    const QJsonObject book = testing_support::readWorkbook(env.file(QStringLiteral("Report.xlsx")));
    // Headings sit on row 4. With the category hidden, column A is the purchase date and column B
    // the amount.
    EXPECT_EQ(cell(book, "A4").value("value").toString(), "Purchase date");
    // Amounts are stored as numbers, not as formatted text. Rows 5 to 8 hold them in ascending
    // order.
    EXPECT_EQ(cell(book, "B5").value("value").toDouble(), 0.5);
    EXPECT_EQ(cell(book, "B8").value("value").toDouble(), 10.0);
    // The row after the data holds the total: 0.5 + 2.5 + 7.5 + 10 = 20.5.
    EXPECT_EQ(cell(book, "B9").value("value").toDouble(), 20.5);
    // The filter covers the headings and the four data rows over six fields, and leaves out the
    // total row.
    EXPECT_EQ(book.value("filter").toString(), "A4:F8");
    // The results window stays the active one.
    EXPECT_TRUE(menuVisible(*main, "Tableau"));
}

// The grid's rows in the reports' field order (the description last), as
// the grid shows them.
QList<QStringList> gridRows(const QTableView& grid)
{
    // The grid's column 4, the description, moves after the store and the city. A row is then read
    // as category, date, amount, mode, store, city, description. All seven columns are read
    // whether or not they are hidden.
    const int reportOrder[] = {0, 1, 2, 3, 5, 6, 4};
    QList<QStringList> rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (const int column : reportOrder)
            cells << grid.model()->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

// The rows of the HTML report, each cell's text unescaped.
QList<QStringList> reportRows(const QStringList& lines)
{
    // Each "<tr>" line starts a new row. Cell lines that come before the first row are dropped,
    // and so are cells that carry a bgcolor.
    QList<QStringList> rows;
    for (const QString& line : lines) {
        if (line == "<tr>") {
            rows.append(QStringList());
        } else if (!rows.isEmpty() && line.startsWith("<td") && !line.contains("bgcolor")) {
            QString text = line;
            // Tags are stripped and "&nbsp;" is removed, so a cell that holds only "&nbsp;"
            // compares equal to an empty grid cell.
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).replace("&nbsp;", "");
            // "&amp;" is decoded last. Decoding it first would turn a literal "&amp;lt;" into
            // "&lt;" and then wrongly into "<".
            text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
            rows.last() << text;
        }
    }
    return rows;
}

// Equal dates, equal amounts and names that differ only in letter case
// leave ties in every order: the reports hold the grid's rows in exactly
// the grid's order, in the search's order, after each heading click and
// after an erase.
TEST_F(SearchReportsTest, TheReportsHoldTheGridRowsInTheGridOrderThroughTies)
{
    // These rows tie on the 2 March date, on the 100000 and 5000 amounts, and on category, mode,
    // store and city names that differ only in letter case. The month then holds nine expenses.
    env.session.db.exec(QStringLiteral(
        "INSERT INTO \"Dépenses\" VALUES "
        "('food', '2026-03-02', 100000, 'cash', 'Tie 1', 'Metro', 'Laval'),"
        "('FOOD', '2026-03-02', 5000, 'Visa', 'tie 2', 'metro', NULL),"
        "('Food', '2026-03-02', 100000, 'Cash', NULL, NULL, 'laval'),"
        "('Car', '2026-03-10', 25000, 'visa', 'Bread & <butter>', 'Shell', 'Laval'),"
        "('Rent', '2026-03-05', 5000, 'Cheque', 'Gas', 'Shell', NULL)"));
    search();
    // The lambda writes both reports and compares them with the rows the grid shows at that
    // moment.
    const auto expectSameRows = [this](const char* when) {
        SCOPED_TRACE(when);
        trigger(*main, "Rapport1");
        const QList<QStringList> shown = gridRows(*grid());
        // Inside the lambda this ASSERT only ends the lambda; the later checks of the test still
        // run.
        ASSERT_GE(shown.size(), 8);
        EXPECT_EQ(reportRows(reportLines()), shown);
        trigger(*main, "Rapport");
        const QJsonObject book = testing_support::readWorkbook(env.file(QStringLiteral("Report.xlsx")));
        QStringList descriptions;
        QStringList expected;
        // Workbook data start at row 5, and column G holds the seventh field in report order, the
        // description. Each row's G cell must equal the last cell of the grid row it matches.
        for (int row = 0; row < shown.size(); ++row) {
            descriptions << cell(book, QStringLiteral("G%1").arg(row + 5).toLatin1().constData())
                                .value("value")
                                .toString();
            expected << shown[row].last();
        }
        EXPECT_EQ(descriptions, expected);
    };
    expectSameRows("the search's order");
    // Each heading is clicked in turn, and each sort starts from the order the one before left.
    // However the ties fall, the reports must follow that order.
    for (int column = 0; column < 7; ++column) {
        grid()->horizontalHeader()->sectionClicked(column);
        expectSameRows(QStringLiteral("sorted by column %1").arg(column).toLatin1().constData());
    }
    // The fourth row is erased, with the confirmation answered Yes.
    grid()->setCurrentIndex(grid()->model()->index(3, 0));
    env.dialogs.answers = {platform::Answer::Yes};
    trigger(*main, "EffacerDep");
    expectSameRows("after an erase");
}

TEST_F(SearchReportsTest, NothingToReportIsTold)
{
    search();
    // Each field's entry toggles it once, which hides all seven fields.
    for (const char* entry : {"Categorie", "DateAchat", "Montant", "ModeDePaiement", "Description", "Commerce", "Ville"})
        trigger(*main, entry);
    for (const char* report : {"Rapport1", "Rapport"}) {
        // Clearing the shown dialogs makes lastMessage belong to this report.
        env.dialogs.shown.clear();
        trigger(*main, report);
        ASSERT_NE(lastMessage(), nullptr) << report;
        EXPECT_EQ(lastMessage()->icon, platform::MessageIcon::Error);
        EXPECT_EQ(lastMessage()->title, "Information");
        EXPECT_EQ(lastMessage()->text, "Select at least one column for the report.");
    }
    // Showing the amount again means the next refusal comes from the empty results and not from
    // the fields.
    trigger(*main, "Montant");
    // Each erase needs its own Yes answer, and erasing goes on until the grid is empty.
    while (grid()->model()->rowCount() > 0) {
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, "EffacerDep");
    }
    for (const char* report : {"Rapport1", "Rapport"}) {
        trigger(*main, report);
        EXPECT_EQ(lastMessage()->title, "Information");
        EXPECT_EQ(lastMessage()->text, "The results hold no expense any more: there is nothing to report.");
    }
    // No report was written and none was opened.
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_FALSE(QFile::exists(env.file(QStringLiteral("Report.htm"))));
    EXPECT_FALSE(QFile::exists(env.file(QStringLiteral("Report.xlsx"))));
}

TEST_F(SearchReportsTest, AFileThatCannotBeWrittenOrOpenedIsNamed)
{
    // A folder holding a "kept" entry takes each report's name, so writing the report must fail.
    // The entry shows afterwards that nothing removed the folder.
    search();
    // A report name taken by a folder: nothing can be renamed over it.
    for (const char* name : {"Report.htm", "Report.xlsx", "Graph.xlsx"})
        ASSERT_TRUE(QDir().mkpath(env.file(QString::fromLatin1(name)) + QStringLiteral("/kept")));
    for (const auto& [entry, name] : {std::pair{"Rapport1", "Report.htm"}, std::pair{"Rapport", "Report.xlsx"},
                                      std::pair{"Graphique", "Graph.xlsx"}}) {
        trigger(*main, entry);
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, "Information");
        // Only the start of the message is fixed: the full path followed by " could not be
        // written.".
        EXPECT_TRUE(lastMessage()->text.startsWith(env.file(QString::fromLatin1(name)) + " could not be written."))
            << lastMessage()->text.toStdString();
        EXPECT_TRUE(QFileInfo(env.file(QString::fromLatin1(name)) + QStringLiteral("/kept")).isDir());
    }
    EXPECT_TRUE(shell.opened.empty());
    // Removing the folders lets the reports be written in the second part of the test.
    for (const char* name : {"Report.htm", "Report.xlsx", "Graph.xlsx"})
        QDir(env.file(QString::fromLatin1(name))).removeRecursively();
    // No temporary file is left behind.
    for (const QString& name : QDir(env.appDir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains("Report") || name.contains("Graph")) << name.toStdString();

    // Nothing opens a report: it is said, naming the file, and its folder is
    // offered.
    shell.opens = false;
    for (const auto& [entry, name] : {std::pair{"Rapport1", "Report.htm"}, std::pair{"Rapport", "Report.xlsx"},
                                      std::pair{"Graphique", "Graph.xlsx"}}) {
        shell.opened.clear();
        env.dialogs.shown.clear();
        // Yes asks for the folder to be shown. With the shell failing, that brings the second
        // message.
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, entry);
        const QString file = env.file(QString::fromLatin1(name));
        // The file is written even though nothing opens it.
        EXPECT_TRUE(QFile::exists(file));
        ASSERT_EQ(env.dialogs.shown.size(), 2u) << name;
        EXPECT_EQ(env.dialogs.shown[0].title, "Information");
        EXPECT_EQ(env.dialogs.shown[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(env.dialogs.shown[0].text,
                  "No program could open " + file + ".\nDo you want to see the folder that holds it?");
        // Two requests are made: the file first, then the application directory.
        EXPECT_EQ(shell.opened, (std::vector<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(env.appDir.path())}));
        EXPECT_EQ(env.dialogs.shown[1].text, "No program could show the folder " + env.appDir.path() + " either.");
    }
}

// The desktop's launcher answers whether a program took the file; the
// workbooks get the mode of a person's new files, as the HTML page does.
TEST_F(SearchReportsTest, TheLauncherSaysWhetherAReportOpened)
{
    // The temporary folder holds a fake "xdg-open" script that appends its first argument to a log
    // and exits with a chosen status. Putting the folder first on PATH makes the program's own
    // shell run this script.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened"));
    const QString launcher = bin.filePath(QStringLiteral("xdg-open"));
    const auto writeLauncher = [&](int status) {
        QFile::remove(launcher);
        // The log path is single-quoted inside the script.
        env.writeFile(launcher, QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit %2\n").arg(log).arg(status).toUtf8());
        // The script must be executable for the shell to run it.
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    // Installing a null shell selects the program's own, as the trailing comment says.
    platform::install(static_cast<platform::Shell*>(nullptr)); // the program's own
    search();

    // A nonzero status makes the program say the file could not be opened. The Yes answer then
    // runs the launcher again on the folder, which gives the two log lines and the two messages.
    writeLauncher(3); // "xdg-open: no method available"
    env.dialogs.shown.clear();
    env.dialogs.answers = {platform::Answer::Yes};
    trigger(*main, "Rapport");
    ASSERT_EQ(env.dialogs.shown.size(), 2u);
    EXPECT_TRUE(env.dialogs.shown[0].text.startsWith("No program could open " + env.file("Report.xlsx") + "."));
    EXPECT_EQ(env.readFile(log), (env.file("Report.xlsx") + "\n" + env.appDir.path() + "\n").toUtf8());

    // With status 0 all three reports open without a message, and the log lists them in the order
    // they were triggered.
    writeLauncher(0);
    QFile::remove(log);
    env.dialogs.shown.clear();
    for (const char* entry : {"Rapport1", "Rapport", "Graphique"})
        trigger(*main, entry);
    EXPECT_TRUE(env.dialogs.shown.empty());
    EXPECT_EQ(env.readFile(log),
              (env.file("Report.htm") + "\n" + env.file("Report.xlsx") + "\n" + env.file("Graph.xlsx") + "\n").toUtf8());
    // The process-wide PATH and the recording shell are put back.
    qputenv("PATH", path);
    platform::install(static_cast<platform::Shell*>(&shell));

    // Reading the umask requires setting it, so it is set to 0 and then restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const char* name : {"Report.htm", "Report.xlsx", "Graph.xlsx"}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(env.file(QString::fromLatin1(name))).constData(), &status), 0);
        // Permission bits must equal 0666 less the umask. A umask of 022, for example, gives 0644.
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << name;
    }
}

TEST_F(SearchReportsTest, TheGraphTotalsTheCheckedCategoriesByEveryMode)
{
    // Only Food and Rent are checked, so Car's Cheque expense is left out of the totals.
    check("List1", QStringLiteral("Food"));
    check("List1", QStringLiteral("Rent"));
    search();
    trigger(*main, "Graphique");
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty());
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(env.file(QStringLiteral("Graph.xlsx"))));
    const QJsonObject book = testing_support::readWorkbook(env.file(QStringLiteral("Graph.xlsx")));
    // Categories sit on row 1 from column B and modes in column A from row 2, with each total
    // where a mode's row meets a category's column. A1 stays empty.
    EXPECT_EQ(book.value("cells").toObject().keys(),
              (QStringList{"A2", "A3", "A4", "B1", "B2", "B3", "B4", "C1", "C2", "C3", "C4"}));
    // Every mode of the list, which holds the modes of the month; December's
    // expense is outside the search window's dates.
    const std::pair<const char*, QVariant> expected[] = {
        {"B1", "Food"}, {"C1", "Rent"}, {"A2", "Cash"}, {"A3", "Cheque"}, {"A4", "Visa"},
        {"B2", 10.0},   {"C2", 0.0},    {"B3", 0.0},    {"C3", 0.0},      {"B4", 2.5},   {"C4", 7.5},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(cell(book, name).value("value").toVariant(), value) << name;
    const QJsonArray charts = book.value("charts").toArray();
    ASSERT_EQ(charts.size(), 1);
    // The chart has one series per mode row, three in all.
    EXPECT_EQ(charts[0]["series"].toArray().size(), 3);
}

TEST_F(SearchReportsTest, TheGraphShowsEveryCategory)
{
    {
        // The block ends the statement's life before the lists are refilled.
        budget::Statement insert = env.session.db.prepare(
            QStringLiteral("INSERT INTO \"Dépenses\" VALUES (?1, '2026-03-03', ?2, 'Cash', NULL, NULL, NULL)"));
        for (int i = 1; i <= 37; ++i) {
            insert.reset();
            // The two-digit zero-padded names make K01 to K37 sort in number order. The amount i *
            // 10000 is i.00$, so K37's Cash total is 37.0.
            insert.bindAll(QStringLiteral("K%1").arg(i, 2, 10, QChar('0')), qint64(i * 10000)).run();
        }
    }
    // 40 categories: Car, Food, K01 to K37 (the largest last), Rent.
    qobject_cast<search::Form1*>(form)->refillLists();
    auto* list = namedChild<QListWidget>(form, "List1");
    // Car, Food and Rent plus the 37 new names make 40.
    ASSERT_EQ(list->count(), 40);
    search();
    trigger(*main, "Graphique");
    QJsonObject book = testing_support::readWorkbook(env.file(QStringLiteral("Graph.xlsx")));
    EXPECT_EQ(cell(book, "B1").value("value").toString(), "Car");
    // Category n sits in column n + 1. K37 is the 39th category and lands in column 40, AN, and
    // Rent, the 40th, lands in AO, column 41.
    EXPECT_EQ(cell(book, "AN1").value("value").toString(), "K37");
    EXPECT_EQ(cell(book, "AN2").value("value").toDouble(), 37.0); // Cash
    EXPECT_EQ(cell(book, "AO1").value("value").toString(), "Rent");
    EXPECT_EQ(book.value("max_column").toInt(), 41);
    EXPECT_EQ(book.value("charts").toArray().at(0)["series"].toArray().at(0)["categories"].toString(),
              "Sheet1!$B$1:$AO$1");

    // Checked names are shown wherever they stand in the list.
    trigger(*main, "AfficherCon");
    check("List1", QStringLiteral("K37"));
    check("List1", QStringLiteral("Rent"));
    search();
    env.dialogs.shown.clear();
    trigger(*main, "Graphique");
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty());
    book = testing_support::readWorkbook(env.file(QStringLiteral("Graph.xlsx")));
    EXPECT_EQ(cell(book, "B1").value("value").toString(), "K37");
    EXPECT_EQ(cell(book, "C1").value("value").toString(), "Rent");
    // Only the two checked categories get a column.
    EXPECT_FALSE(book.value("cells").toObject().contains("D1"));
}

TEST_F(SearchReportsTest, NoExpenseInTheListsGivesNoGraph)
{
    search();
    // Every expense is erased, each with a Yes answer.
    while (grid()->model()->rowCount() > 0) {
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, "EffacerDep");
    }
    trigger(*main, "Graphique");
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->icon, platform::MessageIcon::Error);
    EXPECT_EQ(lastMessage()->title, "Graph creation");
    EXPECT_EQ(lastMessage()->text, "The creation of a graph is impossible because there is no expense.");
    EXPECT_TRUE(shell.opened.empty());
}

} // namespace

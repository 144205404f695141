// The report writers without a window: the HTML page, the spreadsheet report
// and the graph, the workbooks read back by a real reader.
#include "budget/BudgetFile.h"
#include "platform/Spreadsheet.h"
#include "search/ExpenseReport.h"
#include "search/SpreadsheetReports.h"
#include "support/DamagedBudget.h"
#include "support/Fixtures.h"
#include "support/WorkbookReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <utility>
#include <vector>

using namespace search;

namespace {

// A description of 255 characters that a page or a sheet could take for
// markup or a formula: a leading "=", quotes, "<", "&", an emoji and
// right-to-left text.
QString awkwardDescription()
{
    // Checks the expense report writers against fixed data: the HTML page written to a buffer or a
    // file, the spreadsheet report, and the graph sheet with its chart, each workbook saved and
    // then read back as JSON by a reader. The fixture opens a new budget in a temporary directory
    // and inserts three expenses, keeping their rowids in insertion order (Food, Rent, Épicerie).
    // Each test reorders or trims those rowids to pick the rows a report lists, because reports
    // take rowids rather than a query. request() bundles the database, rowids, shown columns and
    // the session's date format and decimal separator, so a test changes those before calling it.
    // workbook() creates, fills and saves a workbook, then reads it back and fails on any read
    // error.
    QString text = QStringLiteral("=1+2 \"quoted\" <b>bold</b> & 'single' \U0001F600 \u05E9\u05DC\u05D5\u05DD ");
    // Pads to exactly 255 characters; the emoji counts as two QChars, so the loop measures UTF-16
    // units.
    while (text.size() < 255)
        text += QChar('x');
    return text;
}

class ReportsTest : public ::testing::Test {
protected:
    // Amounts are stored in ten-thousandths of a dollar: 12345000 is shown as 1234.50$, 75000 as
    // 7.50$ and 25000 as 2.50$, giving a total of 1244.50$.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        testing_support::openNewBudget(session, dir.filePath(QStringLiteral("reports.bgd")));
        budget::Statement insert = session.db.prepare(
            QStringLiteral("INSERT INTO \"Dépenses\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        const auto add = [&](const QString& category, const QString& date, qint64 amount, const QString& mode,
                             const QVariant& description, const QVariant& store, const QVariant& city) {
            // Resets the one prepared statement so it can run again for each row.
            insert.reset();
            insert.bind(1, category);
            insert.bind(2, date);
            insert.bind(3, amount);
            insert.bind(4, mode);
            // Description, store and city are bound to parameters 5 to 7; a null QVariant becomes
            // SQL NULL, while an empty string stays an empty text, so the tests can tell "no
            // store" from "an empty store".
            const QVariant optional[] = {description, store, city};
            for (int i = 0; i < 3; ++i) {
                if (optional[i].isNull())
                    insert.bindNull(5 + i);
                else
                    insert.bind(5 + i, optional[i].toString());
            }
            insert.run();
            // rowids[0] is Food, rowids[1] is Rent and rowids[2] is Épicerie; the tests index this
            // order.
            rowids.push_back(sqlite3_last_insert_rowid(session.db.handle()));
        };
        add(QStringLiteral("Food"), QStringLiteral("2026-03-02"), 12345000, QStringLiteral("Cash"),
            QStringLiteral("Groceries & <b>bread</b>"), QStringLiteral("Metro"), QStringLiteral("Laval"));
        add(QStringLiteral("Rent"), QStringLiteral("2026-03-01"), 75000, QStringLiteral("Visa"), QVariant(),
            QVariant(), QVariant());
        // The store is an empty string, not NULL, and the city holds an accented letter.
        add(QStringLiteral("Épicerie"), QStringLiteral("2026-03-10"), 25000, QStringLiteral("Visa"),
            awkwardDescription(), QStringLiteral(""), QStringLiteral("Montréal"));
    }

    ReportRequest request(const platform::ColumnFlags& columns = {}) const
    {
        // The report reads the listed rowids through this pointer, so reassigning rowids before
        // calling request() chooses which rows appear and in what order.
        return {&session.db, &rowids, columns, session.dateFormat, session.decimalSeparator};
    }

    QStringList htmlLines(const ReportRequest& request) const
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeExpenseReport(buffer, request);
        // Splitting on CR LF leaves one empty last element when the page ends with CR LF; it is
        // removed and checked to be empty.
        QStringList lines = QString::fromUtf8(buffer.data()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()); // every line ends with CR LF
        return lines;
    }

    QJsonObject workbook(const std::function<void(platform::Workbook&)>& fill, const QString& name,
                         platform::CellOrder order = platform::CellOrder::Any)
    {
        const QString path = dir.filePath(name);
        // With CellOrder::RowByRow the workbook refuses a cell above the current row, so a writer
        // that goes back up fails the test.
        std::unique_ptr<platform::Workbook> book = platform::spreadsheet().newWorkbook(path, order);
        fill(*book);
        book->save();
        QJsonObject read = testing_support::readWorkbook(path);
        // The reader reports failures as an "error" key instead of cells; its text is printed to
        // explain the failure.
        EXPECT_FALSE(read.contains(QStringLiteral("error"))) << read.value("error").toString().toStdString();
        return read;
    }

    QTemporaryDir dir;
    platform::Session session;
    std::vector<qint64> rowids;
};

// Returns the read-back properties of one cell by its A1 name, or an empty object when the reader
// found no such cell.
QJsonObject cell(const QJsonObject& book, const char* name)
{
    return book.value("cells").toObject().value(QLatin1String(name)).toObject();
}

QStringList cellNames(const QJsonObject& book)
{
    // The reader lists only cells that hold something, so this shows which cells were written.
    return book.value("cells").toObject().keys();
}

} // namespace

TEST(HtmlTableWidths, ScaleTheShownFieldsToTheReportWidth)
{
    platform::ColumnFlags noCategory;
    noCategory.showCategory = false;
    // The third flag selects Amount only.
    platform::ColumnFlags amountOnly{false, false, true, false, false, false, false};
    platform::ColumnFlags none{false, false, false, false, false, false, false};
    // table is the sum of the base widths of the shown fields; each column is scaled to fill the
    // full 1175 width. Without Category the base sum is 1015, so Purchase date goes from 120 to
    // 120 × 1175 / 1015 ≈ 138.9, rounded to 139.
    const struct {
        platform::ColumnFlags flags;
        int table;
        std::vector<int> columns;
    } cases[] = {
        {{}, 1175, {160, 120, 65, 160, 160, 160, 350}},
        {noCategory, 1015, {139, 75, 185, 185, 185, 405}},
        {amountOnly, 65, {1175}},
        {none, 0, {}},
    };
    // With no field shown the table width is 0 and no column is returned, so the scaling is never
    // divided by zero.
    for (const auto& c : cases) {
        const HtmlTableWidths widths = htmlTableWidths(shownReportFields(c.flags));
        EXPECT_EQ(widths.table, c.table);
        EXPECT_EQ(widths.columns, c.columns);
    }
}

TEST_F(ReportsTest, TheHtmlPageHoldsTheRowsInTheGivenOrderEscaped)
{
    // Lists Rent before Food and leaves out Épicerie, so the page must follow the rowid list and
    // not the insertion order or a sort.
    rowids = {rowids[1], rowids[0]};
    const QStringList lines = htmlLines(request());
    const QStringList expected = {
        "<html><head><meta charset=\"utf-8\"><title>Expenses report</title></head>",
        "<body bgcolor=#FFFFFF>",
        "<center><big><big>Expenses report</big></big></center><br>",
        "<table border=1 cellspacing=0 cellpadding=5 width=1175>",
        "<tr><td bgcolor=#CCF2E2 width=160><strong>Category</strong></td>"
        "<td bgcolor=#CCF2E2 width=120><strong>Purchase date</strong></td>"
        "<td bgcolor=#CCF2E2 width=65><strong>Amount</strong></td>"
        "<td bgcolor=#CCF2E2 width=160><strong>Payment mode</strong></td>"
        "<td bgcolor=#CCF2E2 width=160><strong>Store</strong></td>"
        "<td bgcolor=#CCF2E2 width=160><strong>City</strong></td>"
        "<td bgcolor=#CCF2E2 width=350><strong>Description</strong></td></tr>",
        "<tr>",
        "<td><small>Rent</small></td>",
        "<td><small>2026-03-01</small></td>",
        "<td align=right><small>7.50$</small></td>",
        "<td><small>Visa</small></td>",
        "<td>&nbsp;</td>",
        "<td>&nbsp;</td>",
        "<td>&nbsp;</td>",
        "</tr>",
        "<tr>",
        "<td><small>Food</small></td>",
        "<td><small>2026-03-02</small></td>",
        "<td align=right><small>1234.50$</small></td>",
        "<td><small>Cash</small></td>",
        "<td><small>Metro</small></td>",
        "<td><small>Laval</small></td>",
        "<td><small>Groceries &amp; &lt;b&gt;bread&lt;/b&gt;</small></td>",
        "</tr>",
        "</table>",
        "</body></html>",
    };
    EXPECT_EQ(lines, expected);
}

// A report over a search reads the rows through the search's statement;
// when the budget changed under the listed rows, it still holds exactly the
// listed rows in their order, as they are now, as reading each by rowid does.
TEST_F(ReportsTest, AReportOverASearchHoldsTheListedRowsWhateverChangedUnderThem)
{
    budget::ExpenseQuery query;
    query.order = budget::ResultOrder::Amount;
    // The listed rowids come from a search ordered by amount; the report is then produced once
    // through the search's statement and once by reading each rowid, and both must give the same
    // output.
    rowids = budget::runExpenseSearch(session.db, query).rowids;
    // The HTML output is joined into one string so that any difference shows in a single
    // comparison message.
    const auto html = [this](const budget::ExpenseQuery* search) {
        ReportRequest asked = request();
        asked.query = search;
        return htmlLines(asked).join(QLatin1Char('\n')).toStdString();
    };
    const auto sheet = [this](const budget::ExpenseQuery* search) {
        ReportRequest asked = request();
        asked.query = search;
        return workbook([&asked](platform::Workbook& b) { writeSpreadsheetReport(b, asked); }, "Changed.xlsx")
            .value("cells");
    };
    EXPECT_EQ(html(&query), html(nullptr));
    EXPECT_EQ(sheet(&query), sheet(nullptr));
    const struct {
        const char* change;
        const char* sql;
    } changes[] = {
        {"an expense found first added",
         "INSERT INTO \"Dépenses\" VALUES ('New', '2026-03-03', 1, 'Cash', NULL, NULL, NULL)"},
        {"a listed amount changed, which moves it",
         "UPDATE \"Dépenses\" SET Montant = 99999999 WHERE Montant = 75000"},
        {"a listed expense erased", "DELETE FROM \"Dépenses\" WHERE Montant = 25000"},
    };
    // After each change, the report through the search must still match reading by rowid: no new
    // row, the old position for the changed amount, and no row for the erased one.
    for (const auto& c : changes) {
        session.db.exec(QString::fromUtf8(c.sql));
        EXPECT_EQ(html(&query), html(nullptr)) << c.change;
    }
    // The spreadsheet is compared only once, after all three changes.
    EXPECT_EQ(sheet(&query), sheet(nullptr));
}

TEST_F(ReportsTest, TheHtmlPageKeepsTheShownFieldsAndEveryCharacter)
{
    platform::ColumnFlags columns;
    columns.showCategory = false;
    columns.showStore = false;
    // A long month-name date pattern; the date cell must follow it ("10 March, 2026").
    session.dateFormat = QStringLiteral("D MMMM, YYYY");
    rowids = {rowids[2]};
    const QStringList lines = htmlLines(request(columns));
    // Fourteen lines: four opening lines, the heading row, the <tr> and </tr> pair, five cells for
    // the five shown fields, and the two closing lines.
    ASSERT_EQ(lines.size(), 4 + 1 + 2 + 5 + 2);
    // 855 is the base width of Purchase date, Amount, Mode, City and Description (120 + 65 + 160 +
    // 160 + 350); Purchase date scales to 120 × 1175 / 855 ≈ 164.9, shown as 165.
    EXPECT_EQ(lines[3], "<table border=1 cellspacing=0 cellpadding=5 width=855>");
    EXPECT_TRUE(lines[4].startsWith("<tr><td bgcolor=#CCF2E2 width=165><strong>Purchase date</strong></td>"));
    EXPECT_EQ(lines.mid(6, 5), (QStringList{"<td><small>10 March, 2026</small></td>",
                                            "<td align=right><small>2.50$</small></td>",
                                            "<td><small>Visa</small></td>", "<td><small>Montréal</small></td>",
                                            "<td><small>" + escapeHtml(awkwardDescription()) + "</small></td>"}));
    // Quotes and tags are escaped, but the single quote, the emoji and the right-to-left letters
    // are written as they are.
    EXPECT_TRUE(lines[10].contains("&quot;quoted&quot; &lt;b&gt;bold&lt;/b&gt; &amp; 'single' \U0001F600 \u05E9"));
}

TEST_F(ReportsTest, TheHtmlFileIsReplacedWholeOrNotAtAll)
{
    const QString path = dir.filePath(QStringLiteral("Report.htm"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A longer old file filled with "~": if the new report were written over it without
    // truncation, tildes would remain after the report's end.
    old.write(QByteArray(100000, '~'));
    old.close();
    WriteExpenseReport(path, request());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("<html><head><meta charset=\"utf-8\">"));
    EXPECT_TRUE(bytes.endsWith("</body></html>\r\n"));
    EXPECT_FALSE(bytes.contains('~'));

    // A report that cannot take its name leaves nothing behind.
    const QString blocked = dir.filePath(QStringLiteral("Blocked.htm"));
    // A directory with contents stands where the report should go, so the report cannot take its
    // name.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_THROW(WriteExpenseReport(blocked, request()), ReportError);
    // A workbook in a directory that does not exist is refused when it is created, not when it is
    // saved.
    EXPECT_THROW(platform::spreadsheet().newWorkbook(blocked + QStringLiteral("/inside/missing/Report.xlsx")),
                 platform::SpreadsheetError);
    {
        // A workbook aimed at the blocked name is accepted when created and fails only at save.
        auto book = platform::spreadsheet().newWorkbook(blocked);
        book->writeText(0, 0, QStringLiteral("x"));
        EXPECT_THROW(book->save(), platform::SpreadsheetError);
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // Only regular and hidden files are listed, so any temporary file left by a failed write would
    // show here; the blocked directory does not.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Report.htm", "reports.bgd"}));
}

// A link at a report's place is replaced by the report; what it pointed to
// (outside the application directory) stays as it was.
TEST_F(ReportsTest, AReportNeverWritesThroughALinkAtItsPlace)
{
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("precious.txt"));
    // Each writer is given a name already taken by a symbolic link to a file outside the test
    // directory.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> reports = {
        {"Report.htm", [this](const QString& path) { WriteExpenseReport(path, request()); }},
        {"Report.xlsx", [this](const QString& path) {
             auto book = platform::spreadsheet().newWorkbook(path);
             writeSpreadsheetReport(*book, request());
             book->save();
         }},
        {"Graph.xlsx", [](const QString& path) {
             auto book = platform::spreadsheet().newWorkbook(path);
             book->writeText(0, 0, QStringLiteral("x"));
             book->save();
         }},
    };
    for (const auto& [name, write] : reports) {
        // The target is rewritten to "kept" on each pass so every writer is checked on its own.
        QFile precious(target);
        ASSERT_TRUE(precious.open(QIODevice::WriteOnly | QIODevice::Truncate));
        precious.write("kept");
        precious.close();
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::link(target, path));
        write(path);
        EXPECT_EQ(testing_support::fileBytes(target), QByteArray("kept")) << name;
        // The link itself is replaced by a regular, non-empty file.
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << name;
        EXPECT_GT(QFileInfo(path).size(), 0) << name;
    }
    // No temporary files remain beside the three reports and the budget.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Graph.xlsx", "Report.htm", "Report.xlsx", "reports.bgd"}));
}

TEST(SpreadsheetDateFormat, FollowsTheDatePattern)
{
    // Day, month and year letters become lower case, and the comma and period are escaped with a
    // backslash; a two-letter year, a three-letter day, a lone "Q" or a "#" gives no format.
    const struct {
        const char* pattern;
        std::optional<QString> format;
    } cases[] = {
        {"M-DD-YYYY", "m-dd-yyyy"},         {"DD-MM-YYYY", "dd-mm-yyyy"},
        {"D-M-YYYY", "d-m-yyyy"},           {"YYYY-MM-DD", "yyyy-mm-dd"},
        {"D MMMM, YYYY", "d mmmm\\, yyyy"}, {"MMMM D, YYYY", "mmmm d\\, yyyy"},
        {"D-MMM-YYYY", "d-mmm-yyyy"},       {"dd.mm.yyyy", "dd\\.mm\\.yyyy"},
        {"YY-MM-DD", std::nullopt},         {"DDD MM", std::nullopt},
        {"Q", std::nullopt},                {"YYYY#MM", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spreadsheetDateFormat(QString::fromLatin1(c.pattern)), c.format) << c.pattern;
}

TEST_F(ReportsTest, TheSpreadsheetReportHoldsTheCellsTheHeadingsAndTheTotal)
{
    // Lists Épicerie, Food, Rent: rows 5, 6 and 7, under the title in row 1 and the headings in
    // row 4, with the total in row 8.
    rowids = {rowids[2], rowids[0], rowids[1]};
    // Written row by row, as the program streams it: a cell written above
    // the current row would be refused.
    const QJsonObject book = workbook([this](platform::Workbook& b) { writeSpreadsheetReport(b, request()); },
                                      "Report.xlsx", platform::CellOrder::RowByRow);
    EXPECT_FALSE(book.value("gridlines").toBool());
    EXPECT_EQ(book.value("max_row").toInt(), 8);
    EXPECT_EQ(cell(book, "A1").value("value").toString(), "Expenses report");
    EXPECT_EQ(cell(book, "A1").value("size").toDouble(), 14);
    QStringList headings;
    for (const char* name : {"A4", "B4", "C4", "D4", "E4", "F4", "G4"})
        headings << cell(book, name).value("value").toString();
    EXPECT_EQ(headings, (QStringList{"Category", "Purchase date", "Amount", "Payment mode", "Store", "City",
                                     "Description"}));
    for (const char* name : {"A4", "D4", "G4"}) {
        EXPECT_TRUE(cell(book, name).value("bold").toBool()) << name;
        EXPECT_TRUE(cell(book, name).value("shaded").toBool()) << name;
    }
    // The filter covers the headings and the three rows, so sorting never moves the total.
    EXPECT_EQ(book.value("filter").toString(), "A4:G7"); // the headings and the rows, not the total

    // Rows in the given order; texts stay texts, however they begin.
    EXPECT_EQ(cell(book, "A5").value("value").toString(), "Épicerie");
    // The description begins with "=", yet it stays a text and is not turned into a formula.
    EXPECT_EQ(cell(book, "G5").value("value").toString(), awkwardDescription());
    EXPECT_EQ(cell(book, "G5").value("kind").toString(), "text");
    EXPECT_FALSE(cell(book, "G5").value("formula").toBool());
    EXPECT_FALSE(book.value("cells").toObject().contains("E5")); // an empty store
    EXPECT_FALSE(book.value("cells").toObject().contains("E7")); // no store
    EXPECT_EQ(cell(book, "B6").value("kind").toString(), "date");
    // Dates are real date cells shown in the format derived from the session's date pattern.
    EXPECT_EQ(cell(book, "B6").value("value").toString(), "2026-03-02");
    EXPECT_EQ(cell(book, "B6").value("format").toString(), "yyyy-mm-dd");
    // 12345000 stored is written as the number 1234.5, not as text.
    EXPECT_EQ(cell(book, "C6").value("value").toDouble(), 1234.5);
    EXPECT_EQ(cell(book, "C6").value("format").toString(), MoneyFormat);
    EXPECT_EQ(cell(book, "G6").value("value").toString(), "Groceries & <b>bread</b>");
    for (const char* name : {"A5", "B6", "C7", "G6"})
        EXPECT_EQ(cell(book, name).value("size").toDouble(), 8) << name;

    // The total under the amounts is a number, shown with its label.
    EXPECT_EQ(cell(book, "C8").value("kind").toString(), "number");
    // 1234.5 + 2.5 + 7.5 = 1244.5.
    EXPECT_DOUBLE_EQ(cell(book, "C8").value("value").toDouble(), 1244.5);
    EXPECT_EQ(cell(book, "C8").value("size").toDouble(), 8);
    EXPECT_EQ(cell(book, "C8").value("format").toString(), TotalFormat);

    // Every column is at least as wide as its heading (default font, bold)
    // and its widest value (8 points against the default 11).
    const QJsonObject widths = book.value("widths").toObject();
    // Widths are in characters at the default 11-point size, so a text of n characters at s points
    // needs at least n × s / 11; headings use 11 × 1.1 to allow for bold.
    const auto atLeast = [&](const char* column, qsizetype characters, double size) {
        EXPECT_GE(widths.value(QLatin1String(column)).toDouble(), double(characters) * size / 11) << column;
    };
    const char* const columns[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int c = 0; c < 7; ++c)
        atLeast(columns[c], headings[c].size(), 11 * 1.1);
    atLeast("C", QStringLiteral("Total : 1244.50$").size(), 8);
    // The 255-character description widens G to at least 60 characters at 8 points, but not past
    // 101.
    atLeast("G", 60, 8); // the long description, up to the widest column allowed
    EXPECT_LE(widths.value("G").toDouble(), 101);
}

TEST_F(ReportsTest, TheWorkbooksAreWideEnoughForLargeAmountsAndLongDates)
{
    // Each amount becomes 999999.99$, so the total is 2999999.97$.
    session.db.exec(QStringLiteral("UPDATE \"Dépenses\" SET Montant = 9999999900"));
    session.dateFormat = QStringLiteral("D MMMM, YYYY");
    const QJsonObject book = workbook([this](platform::Workbook& b) { writeSpreadsheetReport(b, request()); },
                                      "Report.xlsx", platform::CellOrder::RowByRow);
    const QJsonObject widths = book.value("widths").toObject();
    // "Total : 2999999.97$" and "10 March, 2026" at 8 points.
    EXPECT_GE(widths.value("C").toDouble(), 19.0 * 8 / 11);
    EXPECT_GE(widths.value("B").toDouble(), 14.0 * 8 / 11);

    // The long names must widen their columns: modes go down column A and categories across row 1.
    const GraphTable table = graphTable(session.db, budget::ExpenseQuery{}, {"Food", "A category of forty letters ..."},
                                        {"Cash", "A payment mode named at length"});
    const QJsonObject graph = workbook([&](platform::Workbook& b) { writeGraph(b, table); }, "Graph.xlsx");
    const QJsonObject graphWidths = graph.value("widths").toObject();
    // Column A must fit the 30-character mode name.
    EXPECT_GE(graphWidths.value("A").toDouble(), 30.0);
    EXPECT_GE(graphWidths.value("B").toDouble(), QStringLiteral("999999.99$").size()); // Food's total
    // Column C must fit the 31-character category name and then some.
    EXPECT_GE(graphWidths.value("C").toDouble(), 32.0);
}

TEST_F(ReportsTest, TheSpreadsheetReportWithTheAmountAndTheCityOnly)
{
    // The third flag selects Amount and the seventh City, which is not Description's place in the
    // report's column order.
    const platform::ColumnFlags columns{false, false, true, false, false, false, true};
    session.dateFormat = QStringLiteral("D MMMM, YYYY");
    const QJsonObject book = workbook([&](platform::Workbook& b) { writeSpreadsheetReport(b, request(columns)); },
                                      "Two.xlsx", platform::CellOrder::RowByRow);
    // Rent has no city, so B6 is absent; A8 holds the total under the amounts.
    EXPECT_EQ(cellNames(book), (QStringList{"A1", "A4", "A5", "A6", "A7", "A8", "B4", "B5", "B7"}));
    EXPECT_EQ(cell(book, "A4").value("value").toString(), "Amount");
    EXPECT_EQ(cell(book, "B4").value("value").toString(), "City");
    EXPECT_EQ(cell(book, "B7").value("value").toString(), "Montréal");
    EXPECT_DOUBLE_EQ(cell(book, "A8").value("value").toDouble(), 1244.5);
    EXPECT_EQ(book.value("filter").toString(), "A4:B7");
}

TEST(GraphNames, EveryCategoryOrTheCheckedOnes)
{
    QStringList forty;
    for (int i = 1; i <= 40; ++i)
        forty << QStringLiteral("C%1").arg(i, 2, 10, QChar('0'));
    // With nothing checked every name is kept; checked names come back in the full list's order,
    // not in the order they were checked.
    EXPECT_EQ(graphCategories(forty, {}), forty);
    EXPECT_EQ(graphCategories(forty, {"C26", "C03", "C01"}), (QStringList{"C01", "C03", "C26"}));
    EXPECT_EQ(graphCategories(forty, {"C40"}), QStringList{"C40"});
    EXPECT_EQ(graphModes({"Cash", "Check", "Visa"}, {}), (QStringList{"Cash", "Check", "Visa"}));
    EXPECT_EQ(graphModes({"Cash", "Check", "Visa"}, {"Visa", "Cash"}), (QStringList{"Cash", "Visa"}));
}

TEST_F(ReportsTest, TheGraphSheetAndItsChart)
{
    budget::ExpenseQuery criteria;
    criteria.from = QDate(2026, 3, 1);
    // The graph uses the category list passed to graphTable, not the search criteria's categories,
    // so all three appear.
    criteria.categories = {QStringLiteral("Rent")}; // the graph names its own
    const GraphTable table = graphTable(session.db, criteria, {"Food", "Rent", "Épicerie"}, {"Cash", "Visa", "Check"});
    const QJsonObject book = workbook([&](platform::Workbook& b) { writeGraph(b, table); }, "Graph.xlsx");
    EXPECT_EQ(book.value("sheets").toArray().toVariantList(), (QVariantList{"Sheet1", "Graph1"}));
    EXPECT_EQ(book.value("active").toString(), "Graph1");
    EXPECT_FALSE(book.value("gridlines").toBool());
    // Categories fill row 1 from B and modes fill column A from row 2, so the corner cell stays
    // empty.
    EXPECT_FALSE(book.value("cells").toObject().contains("A1"));
    const std::pair<const char*, QVariant> expected[] = {
        {"B1", "Food"}, {"C1", "Rent"},  {"D1", "Épicerie"}, {"A2", "Cash"}, {"A3", "Visa"}, {"A4", "Check"},
        {"B2", 1234.5}, {"C2", 0.0},     {"D2", 0.0},        {"B3", 0.0},    {"C3", 7.5},    {"D3", 2.5},
        {"B4", 0.0},    {"C4", 0.0},     {"D4", 0.0},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(cell(book, name).value("value").toVariant(), value) << name;
    EXPECT_EQ(cell(book, "C3").value("format").toString(), MoneyFormat);

    const QJsonArray charts = book.value("charts").toArray();
    ASSERT_EQ(charts.size(), 1);
    const QJsonObject chart = charts[0].toObject();
    EXPECT_EQ(chart.value("sheet").toString(), "Graph1");
    EXPECT_EQ(chart.value("kind").toString(), "barChart");
    EXPECT_EQ(chart.value("direction").toString(), "col");
    EXPECT_EQ(chart.value("grouping").toString(), "clustered");
    EXPECT_EQ(chart.value("title").toString(), "Expenses by category and payment mode");
    const QJsonArray series = chart.value("series").toArray();
    ASSERT_EQ(series.size(), 3);
    // Each series is one mode row: Visa is row 3, its values run from B3 to D3, and the category
    // names come from B1 to D1.
    EXPECT_EQ(series[1]["name"].toString(), "Sheet1!$A$3");
    EXPECT_EQ(series[1]["values"].toString(), "Sheet1!$B$3:$D$3");
    EXPECT_EQ(series[1]["categories"].toString(), "Sheet1!$B$1:$D$1");
}

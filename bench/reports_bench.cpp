// Times the reports of the results window on the generated budgets: the HTML
// report and the spreadsheet report of every expense of the 10^5 budget (all
// dates found, in date order), and the graph's totals for every category (40)
// by the 8 payment modes of the 10^6 budget with all dates. Each beside its
// bare: for the HTML report, one ordered statement and a plain writer of the
// same bytes; for the spreadsheet report, libxlsxwriter fed by that one
// statement; for the totals, the same grouped sums in one pass, and one
// plain statement per cell. The reports are also timed reading their rows
// one by one by rowid, as they did before they read the search's statement.
#include "BenchBudgets.h"

#include "budget/ExpenseSearch.h"
#include "platform/Services.h"
#include "platform/Spreadsheet.h"
#include "search/ExpenseReport.h"
#include "search/SpreadsheetReports.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

QTemporaryDir& outputDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A figure of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}

sqlite3_stmt* prepareBare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
}

// Every expense, in the default order of the results (newest first).
const budget::ExpenseQuery AllExpenses{};

std::vector<qint64> allRowids(const budget::Database& db)
{
    return budget::runExpenseSearch(db, AllExpenses).rowids;
}

// The report of the rows listed by `query` in its order, as the results
// window asks for it; without the query, the rows are read one by one by
// rowid.
search::ReportRequest requestFor(const budget::Database& db, const std::vector<qint64>& rowids,
                                 const budget::ExpenseQuery* query = &AllExpenses)
{
    return {&db, &rowids, platform::ColumnFlags{}, QStringLiteral("YYYY-MM-DD"), QChar('.'), query};
}

void writeHtml(const QString& path, const search::ReportRequest& request) { search::WriteExpenseReport(path, request); }

void writeWorkbook(const QString& path, const search::ReportRequest& request)
{
    auto book = platform::spreadsheet().newWorkbook(path, platform::CellOrder::RowByRow);
    search::writeSpreadsheetReport(*book, request);
    book->save();
}

// Times `write` over every expense of the budget, with or without the query.
template <void (*write)(const QString&, const search::ReportRequest&)>
void timeReport(benchmark::State& state, const char* file, bool byRowid)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::vector<qint64> rowids = allRowids(db);
    const QString path = outputDir().filePath(QString::fromLatin1(file));
    for (auto _ : state)
        write(path, requestFor(db, rowids, byRowid ? nullptr : &AllExpenses));
    state.counters["rows"] = double(rowids.size());
}

void HtmlReport(benchmark::State& state) { timeReport<writeHtml>(state, "Report.htm", false); }
void HtmlReportByRowid(benchmark::State& state) { timeReport<writeHtml>(state, "Report.htm", true); }
void SpreadsheetReport(benchmark::State& state) { timeReport<writeWorkbook>(state, "Report.xlsx", false); }
void SpreadsheetReportByRowid(benchmark::State& state) { timeReport<writeWorkbook>(state, "Report.xlsx", true); }

// The bares' one ordered statement: every field of every expense in the
// results' order (newest first, equal dates newest entered first). The
// engine reads the date index in its order and sorts each run of equal
// dates by rowid.
constexpr const char* OrderedRows = "SELECT \"Catégorie\", DateAchat, Montant, ModePaiement, Commerce, Ville, "
                                    "Description FROM \"Dépenses\" ORDER BY DateAchat DESC, rowid DESC";

// Writes bytes to a file through stdio's buffer, nothing else.
class PlainWriter {
public:
    explicit PlainWriter(const char* path) : file_(std::fopen(path, "wb"))
    {
        if (!file_)
            throw std::runtime_error("cannot write the bare's file");
    }
    ~PlainWriter()
    {
        std::fflush(file_);
        ::fsync(fileno(file_));
        std::fclose(file_);
    }
    void put(const char* text, std::size_t size) { fwrite_unlocked(text, 1, size, file_); }
    template <std::size_t N>
    void put(const char (&text)[N])
    {
        put(text, N - 1);
    }
    void escaped(const unsigned char* text, int size)
    {
        int start = 0;
        for (int i = 0; i < size; ++i) {
            const char* entity = nullptr;
            switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            default: continue;
            }
            put(reinterpret_cast<const char*>(text) + start, std::size_t(i - start));
            put(entity, std::strlen(entity));
            start = i + 1;
        }
        put(reinterpret_cast<const char*>(text) + start, std::size_t(size - start));
    }

private:
    FILE* file_;
};

// An amount in ten-thousandths as the reports show it: cents rounded half
// away from zero, two decimals, a dollar sign after.
std::size_t amountText(sqlite3_int64 units, char* out)
{
    const sqlite3_int64 cents = units >= 0 ? (units + 50) / 100 : (units - 50) / 100;
    const unsigned long long magnitude = cents < 0 ? 0 - (unsigned long long)cents : (unsigned long long)cents;
    char* end = out;
    if (cents < 0)
        *end++ = '-';
    end = std::to_chars(end, end + 24, magnitude / 100).ptr;
    *end++ = '.';
    *end++ = char('0' + magnitude % 100 / 10);
    *end++ = char('0' + magnitude % 10);
    *end++ = '$';
    return std::size_t(end - out);
}

// The HTML report of every expense with all seven fields and dates shown as
// stored (YYYY-MM-DD): the same bytes as the program's report.
void writeBareHtml(sqlite3_stmt* rows, const char* path)
{
    PlainWriter out(path);
    out.put("<html><head><meta charset=\"utf-8\"><title>Expenses report</title></head>\r\n"
            "<body bgcolor=#FFFFFF>\r\n"
            "<center><big><big>Expenses report</big></big></center><br>\r\n"
            "<table border=1 cellspacing=0 cellpadding=5 width=1175>\r\n"
            "<tr><td bgcolor=#CCF2E2 width=160><strong>Category</strong></td>"
            "<td bgcolor=#CCF2E2 width=120><strong>Purchase date</strong></td>"
            "<td bgcolor=#CCF2E2 width=65><strong>Amount</strong></td>"
            "<td bgcolor=#CCF2E2 width=160><strong>Payment mode</strong></td>"
            "<td bgcolor=#CCF2E2 width=160><strong>Store</strong></td>"
            "<td bgcolor=#CCF2E2 width=160><strong>City</strong></td>"
            "<td bgcolor=#CCF2E2 width=350><strong>Description</strong></td></tr>\r\n");
    const auto small = [&](int column) {
        out.put("<td><small>");
        out.escaped(sqlite3_column_text(rows, column), sqlite3_column_bytes(rows, column));
        out.put("</small></td>\r\n");
    };
    const auto mayBeBlank = [&](int column) {
        if (sqlite3_column_bytes(rows, column) == 0)
            out.put("<td>&nbsp;</td>\r\n");
        else
            small(column);
    };
    char amount[32];
    while (sqlite3_step(rows) == SQLITE_ROW) {
        out.put("<tr>\r\n");
        small(0);
        small(1);
        out.put("<td align=right><small>");
        out.put(amount, amountText(sqlite3_column_int64(rows, 2), amount));
        out.put("</small></td>\r\n");
        small(3);
        mayBeBlank(4);
        mayBeBlank(5);
        mayBeBlank(6);
        out.put("</tr>\r\n");
    }
    sqlite3_reset(rows);
    out.put("</table>\r\n</body></html>\r\n");
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One ordered statement and a plain writer. `same_bytes` is 1 when the bare
// wrote exactly the program's report.
void HtmlReportBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* rows = prepareBare(db.handle(), OrderedRows);
    const QString path = outputDir().filePath(QStringLiteral("Bare.htm"));
    const QByteArray encodedPath = QFile::encodeName(path);
    for (auto _ : state)
        writeBareHtml(rows, encodedPath.constData());
    sqlite3_finalize(rows);
    const QString programs = outputDir().filePath(QStringLiteral("Program.htm"));
    const std::vector<qint64> rowids = allRowids(db);
    search::WriteExpenseReport(programs, requestFor(db, rowids));
    state.counters["same_bytes"] = fileBytes(programs) == fileBytes(path) ? 1 : 0;
}

// Characters of a UTF-8 text.
double characters(const unsigned char* text, int size)
{
    int count = 0;
    for (int i = 0; i < size; ++i)
        count += (text[i] & 0xC0) != 0x80;
    return count;
}

// libxlsxwriter fed by the one ordered statement: the same sheet as the
// program's report (title, headings, cells at 8 points, dates as dates,
// amounts as numbers, bold shaded headings with filter buttons, the total,
// every column as wide as its widest text), written row by row.
void writeBareWorkbook(sqlite3_stmt* rows, const char* path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    const auto format = [book](double size, const char* number) {
        lxw_format* made = workbook_add_format(book);
        format_set_font_size(made, size);
        if (number)
            format_set_num_format(made, number);
        return made;
    };
    lxw_format* title = format(14, nullptr);
    lxw_format* text = format(8, nullptr);
    lxw_format* date = format(8, "yyyy-mm-dd");
    lxw_format* money = format(8, "0.00\"$\"");
    lxw_format* totalFormat = format(8, "\"Total : \"0.00\"$\"");
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_bg_color(heading, 0xD9E1F2);
    format_set_bottom(heading, LXW_BORDER_THIN);
    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
    worksheet_write_string(sheet, 0, 0, "Expenses report", title);
    static const char* const headings[] = {"Category", "Purchase date", "Amount", "Payment mode",
                                           "Store",    "City",          "Description"};
    double widths[7];
    for (int c = 0; c < 7; ++c) {
        worksheet_write_string(sheet, 3, lxw_col_t(c), headings[c], heading);
        widths[c] = double(std::strlen(headings[c])) * 1.15;
    }
    const auto fit = [&widths](int column, double size) { widths[column] = std::max(widths[column], size * 8 / 11); };
    lxw_row_t row = 3;
    sqlite3_int64 total = 0;
    char amount[32];
    while (sqlite3_step(rows) == SQLITE_ROW) {
        ++row;
        for (const int c : {0, 3, 4, 5, 6}) {
            const int size = sqlite3_column_bytes(rows, c);
            const unsigned char* value = sqlite3_column_text(rows, c);
            if (size == 0)
                continue;
            worksheet_write_string(sheet, row, lxw_col_t(c), reinterpret_cast<const char*>(value), text);
            fit(c, characters(value, size));
        }
        const char* stored = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        if (stored && sqlite3_column_bytes(rows, 1) == 10) {
            lxw_datetime day{std::atoi(stored), std::atoi(stored + 5), std::atoi(stored + 8), 0, 0, 0.0};
            worksheet_write_datetime(sheet, row, 1, &day, date);
            fit(1, 10);
        }
        const sqlite3_int64 units = sqlite3_column_int64(rows, 2);
        worksheet_write_number(sheet, row, 2, double(units) / 10000, money);
        fit(2, double(amountText(units, amount)));
        total += units;
    }
    sqlite3_reset(rows);
    worksheet_autofilter(sheet, 3, 0, row, 6);
    worksheet_write_number(sheet, row + 1, 2, double(total) / 10000, totalFormat);
    fit(2, double(std::strlen("Total : ") + amountText(total, amount)));
    for (int c = 0; c < 7; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 100.0), nullptr);
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("the bare's workbook cannot be written");
}

void SpreadsheetReportBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* rows = prepareBare(db.handle(), OrderedRows);
    const QByteArray path = QFile::encodeName(outputDir().filePath(QStringLiteral("Bare.xlsx")));
    for (auto _ : state)
        writeBareWorkbook(rows, path.constData());
    sqlite3_finalize(rows);
}

struct GraphNames {
    QStringList categories;
    QStringList modes;
};

GraphNames graphNames(const budget::Database& db)
{
    // The search window's lists with every date, in the order it shows them.
    budget::NamesFound found = budget::namesFound(db, budget::ExpenseQuery{});
    found.categories.sort(Qt::CaseInsensitive);
    found.modes.sort(Qt::CaseInsensitive);
    return {search::graphCategories(found.categories, {}), search::graphModes(found.modes, {})};
}

void GraphTotals(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const GraphNames names = graphNames(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(budget::totalsByCategoryAndMode(db, budget::ExpenseQuery{}, names.categories,
                                                                 names.modes));
    state.counters["cells"] = double(names.categories.size() * names.modes.size());
}

// The plain grouped sums of every category and mode in one pass over the
// table (no lists of names to meet).
void GraphTotalsBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    sqlite3_stmt* sums = prepareBare(db.handle(), "SELECT \"Catégorie\", ModePaiement, sum(Montant) "
                                                  "FROM \"Dépenses\" GROUP BY \"Catégorie\" COLLATE BINARY, ModePaiement COLLATE BINARY");
    for (auto _ : state) {
        sqlite3_int64 total = 0;
        while (sqlite3_step(sums) == SQLITE_ROW)
            total += sqlite3_column_int64(sums, 2);
        sqlite3_reset(sums);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(sums);
}

// One plain statement per cell, as the graph would without grouping.
void GraphTotalsPerCellBare(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const GraphNames names = graphNames(db);
    sqlite3_stmt* sum = prepareBare(db.handle(), "SELECT sum(Montant) FROM \"Dépenses\" "
                                                 "WHERE \"Catégorie\" = ?1 AND ModePaiement = ?2");
    for (auto _ : state) {
        sqlite3_int64 total = 0;
        for (const QString& category : names.categories)
            for (const QString& mode : names.modes) {
                const QByteArray c = category.toUtf8();
                const QByteArray m = mode.toUtf8();
                sqlite3_bind_text(sum, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(sum, 2, m.constData(), int(m.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(sum) == SQLITE_ROW)
                    total += sqlite3_column_int64(sum, 0);
                sqlite3_reset(sum);
            }
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(sum);
}

// Resident memory before, at its highest during, and after both reports of
// every expense, written as the results window writes them (the freed memory
// handed back after each).
void ReportsMemory(benchmark::State& state)
{
    budget::Database db = openBenchBudget(benchBudget(int(state.range(0))));
    const std::vector<qint64> rowids = allRowids(db);
    const double before = statusMegabytes("VmRSS:");
    for (auto _ : state) {
        writeHtml(outputDir().filePath(QStringLiteral("Report.htm")), requestFor(db, rowids));
        platform::returnFreedMemory();
        writeWorkbook(outputDir().filePath(QStringLiteral("Report.xlsx")), requestFor(db, rowids));
        platform::returnFreedMemory();
    }
    state.counters["before_MB"] = before;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
    state.counters["after_MB"] = statusMegabytes("VmRSS:");
}

BENCHMARK(HtmlReport)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(HtmlReportBare)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(HtmlReportByRowid)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SpreadsheetReport)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SpreadsheetReportBare)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SpreadsheetReportByRowid)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphTotals)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphTotalsBare)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphTotalsPerCellBare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReportsMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

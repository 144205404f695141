/*
 * Writes budget expenses into a spreadsheet workbook in two forms: a titled report with one column
 * per shown field plus a total, and a category-by-mode table with a column chart.
 * spreadsheetDateFormat converts a date display pattern into the workbook's number format, one
 * letter run at a time through dateCode, so that dates can be stored as real dates when the
 * pattern converts. ColumnWidths records the widest text each column shows while the cells are
 * written. It is applied once at the end so that every column fits its content. displayTextLength
 * lets amount columns be measured without building their text.
 */
#include "search/SpreadsheetReports.h"

#include "budget/Dates.h"
#include "platform/Spreadsheet.h"

#include <algorithm>

namespace search {

namespace {

constexpr double TitleSize = 14;
constexpr double DataSize = 8;
constexpr double DefaultSize = 11; // the workbook's default font, in which column widths count
// Headings are bold, a little wider than plain text.
constexpr double HeadingScale = 1.15;
constexpr double WidthMargin = 2;
// A description of 255 characters would make a column wider than a screen.
constexpr double WidestColumn = 100;
// Zero-based row index passed to the workbook; the first expense goes on the row after it.
constexpr int HeadingRow = 3; // row 4

const QString GraphSheet = QStringLiteral("Graph1");
const QString GraphTitle = QStringLiteral("Expenses by category and payment mode");

// The code of a run of one pattern letter, or nothing.
std::optional<QString> dateCode(QChar letter, qsizetype length)
{
    // Upper-casing makes letter case irrelevant, so a run "dd" and a run "DD" both give "dd".
    switch (letter.toUpper().unicode()) {
    case 'D':
        if (length <= 2)
            return QString(length, QChar('d'));
        break;
    case 'M':
        if (length <= 4)
            return QString(length, QChar('m'));
        break;
    case 'Y':
        // Only four-letter years convert. "YY" or "YYY" fall through to nothing, as does any other
        // letter, and that makes the whole pattern unconvertible.
        if (length == 4)
            return QStringLiteral("yyyy");
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The widest text of each column, in characters of the default font.
class ColumnWidths {
public:
    // Holds one width per column, all starting at zero. Callers must pass column indices below
    // this count, since fit indexes the vector directly.
    explicit ColumnWidths(std::size_t columns) : widths_(columns, 0) {}
    void fit(std::size_t column, const QString& text, double pointSize = DefaultSize)
    {
        fit(column, text.size(), pointSize);
    }
    // Widths are kept in characters of the 11-point default font, so a text at pointSize counts
    // characters * pointSize / 11. For example, 10 characters at 8 points count about 7.27. Only a
    // wider value replaces the stored one.
    void fit(std::size_t column, qsizetype characters, double pointSize)
    {
        widths_[column] = std::max(widths_[column], double(characters) * pointSize / DefaultSize);
    }
    void apply(platform::Workbook& book) const
    {
        // Each column gets its widest measure plus WidthMargin, capped at WidestColumn. A measure
        // of 11.5 gives 13.5, and one of 120 gives 100.
        for (std::size_t column = 0; column < widths_.size(); ++column)
            book.setColumnWidth(int(column), std::min(widths_[column] + WidthMargin, WidestColumn));
    }

private:
    std::vector<double> widths_;
};

// The length of amount.toDisplayText(): its sign, whole digits, separator,
// two decimals and dollar sign, counted without making the text.
qsizetype displayTextLength(budget::Money amount)
{
    const std::int64_t cents = amount.roundedToCents().units() / 100;
    // The magnitude is taken in unsigned arithmetic, so even the most negative int64 negates
    // without overflow. Dividing by 100 then leaves the whole part.
    std::uint64_t whole = (cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents)) / 100;
    qsizetype digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    // Worked example: cents of -123450 give whole 1234, which has four digits, so the length is 1
    // + 4 + 4 = 9, the length of "-1234.50$". Zero gives 0 + 1 + 4 = 5.
    return (cents < 0 ? 1 : 0) + digits + 4;
}

} // namespace

std::optional<QString> spreadsheetDateFormat(const QString& pattern)
{
    QString format;
    // Letters are consumed a whole run at a time and other characters one at a time. "DD/MM/YYYY"
    // gives dd\/mm\/yyyy, while in "DD.MMM YY" the run "YY" makes the result nothing.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c.isLetter()) {
            qsizetype end = i;
            // A run ends at the first character that differs from its first letter, ignoring case,
            // so "Dd" is one run of two.
            while (end < pattern.size() && pattern[end].toUpper() == c.toUpper())
                ++end;
            const std::optional<QString> code = dateCode(c, end - i);
            if (!code)
                return std::nullopt;
            format += *code;
            i = end;
            continue;
        }
        // Spaces and hyphens are copied as they are, while commas, full stops and slashes get a
        // backslash so the workbook shows them literally. Any other character, digits included,
        // rejects the pattern.
        if (c == QChar(' ') || c == QChar('-'))
            format += c;
        else if (c == QChar(',') || c == QChar('.') || c == QChar('/'))
            format += QStringLiteral("\\") + c;
        else
            return std::nullopt;
        ++i;
    }
    // Only an empty pattern reaches here with nothing built, and it is reported as nothing.
    if (format.isEmpty())
        return std::nullopt;
    return format;
}

void writeSpreadsheetReport(platform::Workbook& book, const ReportRequest& request)
{
    // This check comes first, so a report with no field throws before anything is written to the
    // workbook.
    const std::vector<ReportFieldSpec> fields = shownReportFields(request.columns);
    if (fields.empty())
        throw ReportError("The report has no field to show.");
    // When the pattern has no spreadsheet form, date still gets a format with an empty code. That
    // format is never used, because every date then goes in as text.
    const std::optional<QString> dateFormat = spreadsheetDateFormat(request.dateFormat);
    const platform::CellFormat text{DataSize, {}};
    const platform::CellFormat date{DataSize, dateFormat.value_or(QString())};
    const platform::CellFormat money{DataSize, MoneyFormat};
    const QChar separator = request.decimalSeparator;

    book.hideGridlines();
    book.writeText(0, 0, QStringLiteral("Expenses report"), {TitleSize, {}});
    ColumnWidths widths(fields.size());
    for (std::size_t j = 0; j < fields.size(); ++j) {
        const QString heading = QString::fromLatin1(fields[j].heading);
        book.writeText(HeadingRow, int(j), heading, {0, {}, true});
        // Headings count 15 percent above the default size, so "Category" (8 characters) measures
        // 9.2.
        widths.fit(j, heading, DefaultSize * HeadingScale);
    }

    budget::Money total;
    // row starts on the headings and is raised before each expense, so the first expense lands on
    // index 4. Afterwards row is the last expense's row, or still HeadingRow when no expense came.
    int row = HeadingRow;
    // Rows in date order come in runs of one date: each date is put in the
    // date format once per run.
    QDate lastDate;
    QString lastDateText;
    forEachReportedExpense(request, [&](const budget::FoundExpense& expense) {
        ++row;
        for (std::size_t j = 0; j < fields.size(); ++j) {
            const int column = int(j);
            const auto writeOptional = [&](const std::optional<QString>& value) {
                if (value && !value->isEmpty()) {
                    book.writeText(row, column, *value, text);
                    widths.fit(j, *value, DataSize);
                }
            };
            switch (fields[j].field) {
            case ReportField::Category:
                writeOptional(expense.category);
                break;
            case ReportField::PurchaseDate:
                // An invalid date leaves the cell empty and the width unchanged.
                if (!expense.purchaseDate.isValid())
                    break;
                // formatDate runs only when the date changes. Rows out of date order still get the
                // right text, just with more formatting calls.
                if (expense.purchaseDate != lastDate) {
                    lastDate = expense.purchaseDate;
                    lastDateText = budget::formatDate(expense.purchaseDate, request.dateFormat);
                }
                // A real date cell needs both a converted format and a date the workbook can hold;
                // otherwise the formatted text is written instead.
                if (dateFormat && platform::Workbook::holdsDate(expense.purchaseDate))
                    book.writeDate(row, column, expense.purchaseDate, date);
                else
                    book.writeText(row, column, lastDateText, text);
                // Shown in the date format either way.
                widths.fit(j, lastDateText, DataSize);
                break;
            case ReportField::Amount:
                book.writeNumber(row, column, expense.amount.toDouble(), money);
                widths.fit(j, displayTextLength(expense.amount), DataSize);
                break;
            case ReportField::Mode:
                writeOptional(expense.mode);
                break;
            case ReportField::Store:
                writeOptional(expense.store);
                break;
            case ReportField::City:
                writeOptional(expense.city);
                break;
            case ReportField::Description:
                writeOptional(expense.description);
                break;
            }
        }
        // total adds each expense even when no Amount field is shown, but it is only written under
        // an Amount column.
        total += expense.amount;
    });
    // With no expense there is no data range to filter and no total, but the widths are still
    // applied so that the headings fit.
    if (row == HeadingRow) {
        widths.apply(book);
        return; // no expense left: the headings alone
    }
    // The filter spans from the headings to the last expense row, across every shown column; the
    // total below it stays outside.
    book.addFilter({HeadingRow, 0, row, int(fields.size()) - 1});
    for (std::size_t j = 0; j < fields.size(); ++j) {
        if (fields[j].field == ReportField::Amount) {
            // The total goes one row below the last expense, under every Amount column. Its width
            // counts the "Total : " label that TotalFormat shows.
            book.writeNumber(row + 1, int(j), total.toDouble(), {DataSize, TotalFormat});
            widths.fit(j, QStringLiteral("Total : ") + total.toDisplayText(separator), DataSize);
        }
    }
    widths.apply(book);
}

namespace {

QStringList checkedOrAll(const QStringList& listed, const QStringList& checked)
{
    // No checked name means no restriction, so every listed name is returned.
    if (checked.isEmpty())
        return listed;
    QStringList chosen;
    // Iterating listed keeps list order. Checked names absent from listed are dropped, and a name
    // listed twice stays twice.
    for (const QString& name : listed)
        if (checked.contains(name))
            chosen << name;
    return chosen;
}

} // namespace

QStringList graphCategories(const QStringList& listed, const QStringList& checked)
{
    return checkedOrAll(listed, checked);
}

QStringList graphModes(const QStringList& listed, const QStringList& checked) { return checkedOrAll(listed, checked); }

GraphTable graphTable(const budget::Database& db, const budget::ExpenseQuery& criteria, const QStringList& categories,
                      const QStringList& modes)
{
    return {categories, modes, budget::totalsByCategoryAndMode(db, criteria, categories, modes)};
}

void writeGraph(platform::Workbook& book, const GraphTable& table)
{
    book.hideGridlines();
    // Column 0 holds the payment-mode names and the columns after it hold the categories, hence
    // one column more than there are categories.
    ColumnWidths widths(std::size_t(table.categories.size()) + 1);
    for (qsizetype c = 0; c < table.categories.size(); ++c) {
        book.writeText(0, int(c) + 1, table.categories[c]);
        widths.fit(std::size_t(c) + 1, table.categories[c]);
    }
    for (qsizetype m = 0; m < table.modes.size(); ++m) {
        book.writeText(int(m) + 1, 0, table.modes[m]);
        widths.fit(0, table.modes[m]);
        for (qsizetype c = 0; c < table.categories.size(); ++c) {
            // totals is indexed category first and mode second, while cells run one row per mode
            // and one column per category.
            const budget::Money total = table.totals[std::size_t(c)][std::size_t(m)];
            book.writeNumber(int(m) + 1, int(c) + 1, total.toDouble(), {0, MoneyFormat});
            widths.fit(std::size_t(c) + 1, total.toDisplayText(QChar('.')));
        }
    }
    widths.apply(book);
    // The chart needs at least one mode and one category. Its range runs from A1 to the last
    // total, so it includes both rows and columns of names.
    if (!table.categories.isEmpty() && !table.modes.isEmpty())
        book.addColumnChartSheet(GraphSheet, GraphTitle,
                                 {0, 0, int(table.modes.size()), int(table.categories.size())});
}

} // namespace search

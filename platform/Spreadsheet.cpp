/*
 * Writes .xlsx workbooks with libxlsxwriter behind the Workbook interface. An XlsxWorkbook makes a
 * temporary file beside its path when it is built, adds its one worksheet, and turns each write
 * into a libxlsxwriter call, throwing SpreadsheetError on any error the library reports. save()
 * closes the library's workbook into the temporary file and renames that file over the path; a
 * workbook destroyed without a successful save() is freed unwritten and its temporary file
 * removed. Cell formats are made once for each distinct CellFormat and reused. spreadsheet() hands
 * out the program's one factory unless a replacement is installed.
 */
#include "platform/Spreadsheet.h"

#include "platform/ReportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const SheetName = "Sheet1";
const lxw_color_t HeadingShade = 0xD9E1F2;

// Turns a libxlsxwriter error code into a SpreadsheetError whose text is `what`, then the
// library's description of the code; LXW_NO_ERROR passes.
void check(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw SpreadsheetError(std::string(what) + ": " + lxw_strerror(error));
}

// One .xlsx file written with libxlsxwriter into a temporary file beside
// its path, renamed over the path by save().
class XlsxWorkbook final : public Workbook {
public:
    // The path is made absolute once, so the temporary file and the final rename both use this
    // directory.
    XlsxWorkbook(const QString& path, CellOrder order) : path_(QFileInfo(path).absoluteFilePath())
    {
        // A failure to make the temporary file is rethrown as SpreadsheetError, so callers catch
        // one type for every failure here.
        try {
            temporaryPath_ = newFileBeside(path_);
        } catch (const std::runtime_error& error) {
            throw SpreadsheetError(error.what());
        }
        lxw_workbook_options options{};
        // Row by row, libxlsxwriter writes each row out when the next one
        // begins, and texts inline rather than in its table of strings.
        options.constant_memory = order == CellOrder::RowByRow ? LXW_TRUE : LXW_FALSE;
        // QFile::encodeName gives the path in the file system's 8-bit encoding, which the
        // library's char path needs.
        book_ = workbook_new_opt(QFile::encodeName(temporaryPath_).constData(), &options);
        if (book_)
            sheet_ = workbook_add_worksheet(book_, SheetName);
        // A constructor that throws runs no destructor, so discard() must free the workbook and
        // remove the temporary file before the throw.
        if (!book_ || !sheet_) {
            discard();
            throw SpreadsheetError("The workbook cannot be created.");
        }
    }

    // After a successful save() both book_ and temporaryPath_ are cleared, so this does nothing;
    // otherwise the workbook is dropped unwritten.
    ~XlsxWorkbook() override { discard(); }

    void hideGridlines() override { worksheet_gridlines(sheet_, LXW_HIDE_ALL_GRIDLINES); }

    void setColumnWidth(int column, double characters) override
    {
        check(worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), characters, nullptr),
              "A column width cannot be set");
    }

    void writeText(int row, int column, const QString& text, const CellFormat& format) override
    {
        // Strings are always strings: libxlsxwriter writes formulas only
        // through worksheet_write_formula, never from a string's content.
        // It copies the text, into its table of strings (each text once) or,
        // row by row, into the row being written.
        check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), utf8(text), formatFor(format)),
              "A cell cannot be written");
    }

    void writeNumber(int row, int column, double value, const CellFormat& format) override
    {
        check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, formatFor(format)),
              "A cell cannot be written");
    }

    // Dates outside the years 1900 to 9999 are written as text: 1850-03-04 becomes the text
    // "1850-03-04", and an invalid date an empty text cell.
    void writeDate(int row, int column, QDate date, const CellFormat& format) override
    {
        if (!holdsDate(date)) {
            writeText(row, column, date.isValid() ? date.toString(Qt::ISODate) : QString(), format);
            return;
        }
        // The time of day stays 0, so the cell holds the day alone.
        lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0.0};
        check(worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(column), &value, formatFor(format)),
              "A cell cannot be written");
    }

    void addFilter(const CellRange& range) override
    {
        check(worksheet_autofilter(sheet_, lxw_row_t(range.firstRow), lxw_col_t(range.firstColumn),
                                   lxw_row_t(range.lastRow), lxw_col_t(range.lastColumn)),
              "The filter cannot be made");
    }

    // For a range of rows 0 to 2 and columns 0 to 3, the categories are B1:D1, the first series
    // B2:D2 named by A2, the second B3:D3 named by A3; a range of one row gets no series. Names go
    // through keep() because the library holds their pointers until the file is written.
    void addColumnChartSheet(const QString& sheetName, const QString& title, const CellRange& range) override
    {
        lxw_chartsheet* chartSheet = workbook_add_chartsheet(book_, keep(sheetName.toUtf8()));
        lxw_chart* chart = workbook_add_chart(book_, LXW_CHART_COLUMN);
        if (!chartSheet || !chart)
            throw SpreadsheetError("The chart cannot be made.");
        chart_title_set_name(chart, keep(title.toUtf8()));
        for (int row = range.firstRow + 1; row <= range.lastRow; ++row) {
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            if (!series)
                throw SpreadsheetError("The chart cannot be made.");
            chart_series_set_categories(series, SheetName, lxw_row_t(range.firstRow),
                                        lxw_col_t(range.firstColumn + 1), lxw_row_t(range.firstRow),
                                        lxw_col_t(range.lastColumn));
            chart_series_set_values(series, SheetName, lxw_row_t(row), lxw_col_t(range.firstColumn + 1),
                                    lxw_row_t(row), lxw_col_t(range.lastColumn));
            chart_series_set_name_range(series, SheetName, lxw_row_t(row), lxw_col_t(range.firstColumn));
        }
        check(chartsheet_set_chart(chartSheet, chart), "The chart cannot be made");
        // The chart sheet becomes the one shown when the workbook opens.
        chartsheet_activate(chartSheet);
    }

    void save() override
    {
        // book_ is null after a save() or a failed close, so a second save() throws.
        if (!book_)
            throw SpreadsheetError("The workbook was already written.");
        const lxw_error error = workbook_close(book_);
        // workbook_close frees the workbook whether or not it fails, so book_ is cleared first,
        // and discard() never frees it again.
        book_ = nullptr;
        if (error != LXW_NO_ERROR) {
            QFile::remove(temporaryPath_);
            throw SpreadsheetError(lxw_strerror(error));
        }
        // When the rename fails, temporaryPath_ stays set, so the destructor's discard() removes
        // the temporary file.
        if (!renameOver(temporaryPath_, path_))
            throw SpreadsheetError(std::strerror(errno));
        temporaryPath_.clear();
    }

private:
    // libxlsxwriter keeps some texts (chart and sheet names, number formats)
    // until the workbook is written.
    const char* keep(QByteArray bytes)
    {
        // A deque keeps each element in place as it grows at the back, so every pointer handed out
        // earlier stays valid until the workbook is written.
        texts_.push_back(std::move(bytes));
        return texts_.back().constData();
    }

    // `text` in UTF-8, ended by a nul, valid until the next call: a long
    // report's cells make no text each.
    const char* utf8(const QString& text)
    {
        // requiredSpace gives the most bytes that the text can take in UTF-8, plus one for the
        // nul; the one buffer is reused across cells.
        encoded_.resize(encoder_.requiredSpace(text.size()) + 1);
        char* end = encoder_.appendToBuffer(encoded_.data(), text);
        *end = '\0';
        return encoded_.constData();
    }

    lxw_format* formatFor(const CellFormat& format)
    {
        // A format with no size, no number format and no heading is the default one, which the
        // library takes as nullptr.
        if (format.fontSize <= 0 && format.numberFormat.isEmpty() && !format.heading)
            return nullptr;
        // A workbook has a few formats: each cell finds its own among them.
        for (const auto& [key, made] : formats_)
            if (key.fontSize == format.fontSize && key.numberFormat == format.numberFormat &&
                key.heading == format.heading)
                return made;
        // A linear search over the few formats made; formats_ grows by one for each new
        // combination, so a 10-point heading and a plain heading are two formats.
        lxw_format* made = workbook_add_format(book_);
        if (!made)
            throw SpreadsheetError("A cell format cannot be made.");
        if (format.fontSize > 0)
            format_set_font_size(made, format.fontSize);
        if (!format.numberFormat.isEmpty())
            format_set_num_format(made, keep(format.numberFormat.toUtf8()));
        if (format.heading) {
            format_set_bold(made);
            format_set_bg_color(made, HeadingShade);
            format_set_bottom(made, LXW_BORDER_THIN);
        }
        formats_.emplace_back(format, made);
        return made;
    }

    void discard()
    {
        if (book_) {
            lxw_workbook_free(book_);
            book_ = nullptr;
        }
        if (!temporaryPath_.isEmpty()) {
            QFile::remove(temporaryPath_);
            temporaryPath_.clear();
        }
    }

    QString path_;
    QString temporaryPath_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::deque<QByteArray> texts_;
    std::vector<std::pair<CellFormat, lxw_format*>> formats_;
    QByteArray encoded_;
    QStringEncoder encoder_{QStringEncoder::Utf8};
};

class XlsxSpreadsheet final : public Spreadsheet {
public:
    std::unique_ptr<Workbook> newWorkbook(const QString& path, CellOrder order) override
    {
        return std::make_unique<XlsxWorkbook>(path, order);
    }
};

XlsxSpreadsheet programSpreadsheet;
Spreadsheet* installedSpreadsheet = nullptr;

} // namespace

Spreadsheet& spreadsheet() { return installedSpreadsheet ? *installedSpreadsheet : programSpreadsheet; }

void install(Spreadsheet* replacement) { installedSpreadsheet = replacement; }

// Columns count in base 26 with no zero digit: column 27 gives n = 28, then 'B', then n = 1, then
// 'A', so "AB"; with row 4 this is "AB5". Column 25 gives "Z".
QString cellName(int row, int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace platform

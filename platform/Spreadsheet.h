#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform {

// A failure to build or write a workbook; what() describes it.
class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a cell is shown: its font size in points (0: the workbook's default),
// its number format in the spreadsheet's own codes (empty: general), and
// whether it heads a column of a block of data (bold, lightly shaded, a line
// below it).
struct CellFormat {
    double fontSize = 0;
    QString numberFormat;
    bool heading = false;
};

// A block of cells, rows and columns counted from 0 (A1 is 0, 0).
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// A workbook being written: one worksheet, "Sheet1", and what is added to
// it. Cells are written as values only (a text beginning with "=" stays that
// text, never a formula). Nothing reaches the disk before save().
class Workbook {
public:
    virtual ~Workbook() = default;

    virtual void hideGridlines() = 0;
    // The width of a column, in characters of the workbook's default font.
    virtual void setColumnWidth(int column, double characters) = 0;
    virtual void writeText(int row, int column, const QString& text, const CellFormat& format = {}) = 0;
    virtual void writeNumber(int row, int column, double value, const CellFormat& format = {}) = 0;
    // A real date of the spreadsheet, shown with `format`'s number format.
    virtual void writeDate(int row, int column, QDate date, const CellFormat& format) = 0;
    // Dates a spreadsheet holds as dates; others are written as text.
    static bool holdsDate(QDate date) { return date.isValid() && date.year() >= 1900 && date.year() <= 9999; }

    // Puts filter buttons on the first row of `range` for the rows below it.
    // Row by row, before any row below `range` is written.
    virtual void addFilter(const CellRange& range) = 0;

    // Adds a chart sheet `sheetName`, shown when the workbook opens, with a
    // clustered column chart titled `title` of `range`: its first row below
    // the corner holds the categories along the axis, each row below is one
    // series named by its first cell.
    virtual void addColumnChartSheet(const QString& sheetName, const QString& title, const CellRange& range) = 0;

    // Writes the workbook to a temporary file beside its path and renames it
    // over the path, so that an old file is replaced whole or not at all.
    virtual void save() = 0;
};

// How the cells of a workbook will be written. Row by row: each row once,
// top to bottom, its cells left to right; the workbook then holds one row in
// memory, whatever its length, and refuses a cell above the current row.
enum class CellOrder { Any, RowByRow };

// Makes workbooks; the program's one writes .xlsx files with libxlsxwriter.
class Spreadsheet {
public:
    virtual ~Spreadsheet() = default;
    virtual std::unique_ptr<Workbook> newWorkbook(const QString& path, CellOrder order = CellOrder::Any) = 0;
};

Spreadsheet& spreadsheet();
// Replaces the spreadsheet (tests); nullptr restores the program's own. The
// caller keeps ownership.
void install(Spreadsheet* replacement);

// "A1" for row 0, column 0; columns A to Z, then AA...
QString cellName(int row, int column);

} // namespace platform

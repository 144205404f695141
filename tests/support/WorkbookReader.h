#pragma once

#include <QJsonObject>
#include <QString>

namespace testing_support {

// A workbook read back by a real reader (openpyxl, through
// support/read_workbook.py): "sheets", "active", "cells" by name ("A1": value,
// kind, format, size, bold, shaded, formula), "gridlines", "max_row",
// "max_column", "widths", "filter" (its range or null), "tables" (ref,
// style, headings) and "charts" (sheet, kind, direction,
// grouping, title, series). An "error" member when it cannot be read.
QJsonObject readWorkbook(const QString& path);

} // namespace testing_support

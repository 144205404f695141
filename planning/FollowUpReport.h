#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "budget/Dates.h"
#include "budget/Money.h"

namespace planning {

struct MonthTotals;

// What the follow-up window shows, as it shows it: the month captions
// (oldest first), each grid row's nine cells, the eight expense totals
// (planned and realised alternately, oldest month first) and the four
// income totals.
struct FollowUpDisplay {
    std::array<QString, 4> captions;
    std::vector<std::array<QString, 9>> rows;
    std::array<QString, 8> expenseTotals;
    std::array<QString, 4> incomeTotals;
    // The month-by-month chart of planned against realised as an SVG
    // document on one line; the page shows it under its title when given.
    QString chart;
};

// The chart of the follow-up's months (oldest first) and their totals:
// planned against realised, drawn by the program's charts as SVG.
QString followUpChartSvg(const std::array<budget::MonthYear, 4>& oldestFirst,
                         const std::array<MonthTotals, 4>& totals, QChar decimalSeparator);

inline const QString FollowUpReportName = QStringLiteral("Follow-up.htm");

// The page of the follow-up report, one entry per line: 13 heading lines,
// nine per category, nine for each totals row and the closing line. Every
// text of the display is escaped.
QStringList followUpReportLines(const FollowUpDisplay& display);

// Writes the page to `path` in UTF-8, lines ending with CR LF, through a
// temporary file beside it that replaces the old page only once whole.
// False, with `error` set, when it cannot be written.
bool writeFollowUpReport(const QString& path, const FollowUpDisplay& display, QString* error = nullptr);

} // namespace planning

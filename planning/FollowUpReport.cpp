/*
 * Turns the follow-up window's display texts into an HTML report page, draws its chart as SVG, and
 * writes the page to disk. followUpReportLines emits the title with the optional chart, two
 * heading rows, one row per category, then an expense totals row and an income totals row, each
 * table cell on its own line. writeFollowUpReport encodes those lines as UTF-8 joined by CR LF and
 * hands them to platform::ReportFile, committing only after the whole page was written.
 * followUpChartSvg stands apart: it builds the SVG text that display.chart can carry.
 */
#include "planning/FollowUpReport.h"

#include "planning/FollowUpLogic.h"
#include "platform/ChartPicture.h"
#include "platform/ReportFile.h"

namespace planning {

namespace {

// Text of the budget as page text: &, <, > and " stand for themselves.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Left open: each user appends escaped text and its own closing tags.
const QString PlainCell = QStringLiteral("<td width=10% align=right><small>");
const QString TotalCell = QStringLiteral("<td width=10% align=right bgcolor=#CEEADC><small><strong>");
const QString EmptyTotalCell =
    QStringLiteral("<td width=10% align=right bgcolor=#CEEADC><small><strong>&nbsp;</strong></small></td>");
const QString PlannedRealised = QStringLiteral(
    "<td width=10% align=center bgcolor=#CCF2E2><small>Planned</small></td><td width=10% align=center "
    "bgcolor=#CCF2E2><small>Realised</small></td>");

} // namespace

QStringList followUpReportLines(const FollowUpDisplay& display)
{
    QStringList lines;
    // The chart joins the title's entry (+ binds before <<), so the page keeps 13 heading lines
    // whether or not a chart is given.
    lines << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Monthly cumulative follow-up report</title></head>")
          << QStringLiteral("<body bgcolor=#FFFFFF>")
          << QStringLiteral("<p align=center><big>Monthly cumulative follow-up report</big></p>") +
                 (display.chart.isEmpty() ? QString()
                                          : QStringLiteral("<p align=center>") + display.chart + QStringLiteral("</p>"))
          << QStringLiteral("<table border=1 width=100% cellspacing=0><tr><td width=20% align=center "
                            "bgcolor=#BAD1DC><small>&nbsp;</small></td>");
    // Each caption spans a planned and a realised column; the fourth also closes the row.
    for (int k = 0; k < 4; ++k)
        lines << QStringLiteral("<td width=20% colspan=2 align=center bgcolor=#CCF2E2><small><strong>") +
                     escaped(display.captions[std::size_t(k)]) +
                     (k == 3 ? QStringLiteral("</strong></small></td></tr>") : QStringLiteral("</strong></small></td>"));
    lines << QStringLiteral("<tr><td width=20% align=center bgcolor=#BAD1DC><p align=center><small><strong>Category"
                            "</strong></small></td>");
    // Three open pairs and a fourth that closes the row: 4 + 4 + 1 + 4 = 13 heading lines with the
    // four lines above.
    for (int k = 0; k < 3; ++k)
        lines << PlannedRealised;
    lines << PlannedRealised + QStringLiteral("</tr>");

    // Nine lines per row: the category cell, then cells 1 to 8, the last closing the row.
    for (const std::array<QString, 9>& row : display.rows) {
        lines << QStringLiteral("<tr><td width=20% align=right bgcolor=#BAD1DC><small>") + escaped(row[0]) +
                     QStringLiteral("</small></td>");
        for (int c = 1; c <= 8; ++c)
            lines << PlainCell + escaped(row[std::size_t(c)]) +
                         (c == 8 ? QStringLiteral("</small></td></tr>") : QStringLiteral("</small></td>"));
    }

    lines << QStringLiteral("<tr><td width=20% align=center bgcolor=#BAD1DC><p align=center><small><strong>Expenses "
                            "totals:</strong></small></td>");
    // Eight totals in grid order, planned and realised alternately, the oldest month first.
    for (int k = 0; k < 8; ++k)
        lines << TotalCell + escaped(display.expenseTotals[std::size_t(k)]) +
                     (k == 7 ? QStringLiteral("</strong></small></td></tr>") : QStringLiteral("</strong></small></td>"));

    lines << QStringLiteral("<tr><td width=20% align=center bgcolor=#BAD1DC><p align=center><small><strong>Income "
                            "totals:</strong></small></td>");
    // Each month's planned column stays empty and its realised column holds the income: for k = 0,
    // cells 1 and 2 get the blank and the first income, so the row also spans nine lines.
    for (int k = 0; k < 4; ++k) {
        lines << EmptyTotalCell;
        lines << TotalCell + escaped(display.incomeTotals[std::size_t(k)]) +
                     (k == 3 ? QStringLiteral("</strong></small></td></tr>") : QStringLiteral("</strong></small></td>"));
    }
    lines << QStringLiteral("</table></body></html>");
    return lines;
}

QString followUpChartSvg(const std::array<budget::MonthYear, 4>& oldestFirst, const std::array<MonthTotals, 4>& totals,
                         QChar decimalSeparator)
{
    platform::ChartContent content;
    content.kind = platform::ChartContent::Kind::Columns;
    content.series = {QStringLiteral("Planned"), QStringLiteral("Realised")};
    content.emptyText = QStringLiteral("Nothing planned or spent in these months");
    content.decimalSeparator = decimalSeparator;
    // One group per month, oldest first, each with the planned then the realised total, matching
    // the two series above.
    for (std::size_t k = 0; k < 4; ++k)
        content.groups.push_back({monthCaption(oldestFirst[k]), {totals[k].planned, totals[k].realised}, {}, false});
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    // Laid out at 640 by 280 with a 12-pixel font.
    return platform::chartSvg(platform::layoutChart(content, QSizeF(640, 280), font),
                              QStringLiteral("Planned against realised, month by month"));
}

bool writeFollowUpReport(const QString& path, const FollowUpDisplay& display, QString* error)
{
    // Written beside its place and renamed over it: a link there is replaced, never followed.
    platform::ReportFile file(path);
    bool written = file.open();
    if (written) {
        QByteArray bytes;
        for (const QString& line : followUpReportLines(display))
            bytes += line.toUtf8() + "\r\n";
        // A short write leaves the page uncommitted, so the old page stays and the error comes
        // from the file.
        written = file.device().write(bytes) == bytes.size() && file.commit();
    }
    // The message is stored only when the caller passed somewhere to keep it.
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace planning

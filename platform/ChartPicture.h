#pragma once

#include "budget/Money.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QPainter;

namespace platform {

// What a chart shows, in amounts; the chart's own layout places it.
struct ChartContent {
    enum class Kind {
        Bars,    // one horizontal bar per group, longest first as given
        Columns, // per group (a month) one column per series side by side
    };
    Kind kind = Kind::Bars;
    QStringList series;           // the legend; Bars use series 0 alone
    bool lastSeriesIsLine = false; // Columns: the last series is drawn as dots joined by a line
    struct Group {
        QString label;                     // a category, a month
        std::vector<budget::Money> values; // one per series
        QString note;                      // Bars: the text after the bar (amount and share)
        bool muted = false;                // Bars: drawn hatched in grey ("Other")
    };
    std::vector<Group> groups;
    QString emptyText;                // shown alone when no group holds an amount
    QChar decimalSeparator = QChar('.');

    // Whether every value is zero (or there is none): the chart shows `emptyText`.
    bool isEmpty() const;
};

// Round axis ticks covering `low` to `high` (low <= 0 <= high): multiples of
// a step of 1, 2, 2.5 or 5 times a power of ten, at least one cent, with at
// most `maxIntervals` intervals; from the multiple at or under `low` to the
// one at or over `high`.
std::vector<budget::Money> axisTicks(budget::Money low, budget::Money high, int maxIntervals = 6);

// The text of an axis tick: "250$" for whole amounts, else "0.25$" with the
// program's decimal separator.
QString tickText(budget::Money tick, QChar decimalSeparator);

// The colours of the series: a dark blue and a light orange, far apart in
// lightness (distinct in grey) and in the hues that the common colour
// blindnesses keep; the line series is drawn in near black.
QColor seriesColour(int series);
inline const QColor MutedColour = QColor(0xBB, 0xBB, 0xBB);
inline const QColor InkColour = QColor(0x22, 0x22, 0x22);
inline const QColor GridColour = QColor(0xDD, 0xDD, 0xDD);

// One drawn thing of a laid-out chart, in device-independent pixels.
struct ChartShape {
    enum class Kind { Box, Line, Dot, Text };
    Kind kind = Kind::Box;
    QRectF rect;           // Box, Dot (its bounds), Text (its frame)
    QLineF line;           // Line
    QColor colour;         // fill of a Box or Dot, pen of a Line, ink of a Text
    bool hatched = false;  // Box: diagonal lines over the fill
    qreal width = 1;       // Line: pen width
    int alignment = 0;     // Text: Qt::Alignment flags within `rect`
    bool bold = false;     // Text
    QString text;          // Text
    int group = -1;        // Box, Dot: the group it draws (what a click on it opens)
    int series = -1;       // Box, Dot: the series it draws
};

// A chart laid out for one size.
struct ChartDrawing {
    QSizeF size;
    QFont font;
    std::vector<ChartShape> shapes;
    // The length of one unit of amount along the value axis, in pixels, and
    // where the zero lies (x for Bars, y for Columns).
    qreal pixelsPerUnit = 0;
    qreal zero = 0;
    // Where a click opens which group: a bar's row, a month's band.
    std::vector<std::pair<QRectF, int>> hitAreas;

    // The group drawn at `point` (a bar, or anywhere in a month's band of
    // columns); -1 when none.
    int groupAt(QPointF point) const;
    // The boxes drawn for a group and series.
    std::vector<QRectF> boxesOf(int group, int series = 0) const;
    // Every text shown, in order.
    QStringList texts() const;
};

// Lays `content` out to fill `size`, its texts in `font`.
ChartDrawing layoutChart(const ChartContent& content, QSizeF size, const QFont& font);

// Paints a laid-out chart on a white background.
void paintChart(QPainter& painter, const ChartDrawing& drawing);

// The same drawing as an SVG document on one line, every text escaped.
QString chartSvg(const ChartDrawing& drawing, const QString& title);

} // namespace platform

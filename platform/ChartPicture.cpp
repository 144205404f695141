/*
 * Turns a ChartContent into a ChartDrawing: a flat list of boxes, dots, lines and texts in
 * device-independent pixels, plus the click areas of its groups and the scale of its value axis.
 * layoutChart picks the bar or the column layout, and both use axisTicks to get round tick values
 * that enclose every amount and zero. paintChart and chartSvg then render the same shape list in
 * the order it was built, so shapes pushed later cover earlier ones; grid lines go first and axes
 * and dots go last. Because ChartDrawing keeps only the shapes, callers can query the layout
 * through groupAt, boxesOf and texts without painting.
 */
#include "platform/ChartPicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

using budget::Money;

// Space in pixels around the whole chart (Margin) and between a text column and the plot (Gap).
constexpr qreal Margin = 8;
constexpr qreal Gap = 6;

ChartShape box(QRectF rect, QColor colour, int group, int series, bool hatched = false)
{
    ChartShape shape;
    shape.kind = ChartShape::Kind::Box;
    // Normalizing lets callers pass corners in any order, so a negative amount's box, which runs
    // from zero back to its end, still has a positive width and height.
    shape.rect = rect.normalized();
    shape.colour = colour;
    shape.group = group;
    shape.series = series;
    shape.hatched = hatched;
    return shape;
}

ChartShape line(QLineF segment, QColor colour, qreal width = 1)
{
    ChartShape shape;
    shape.kind = ChartShape::Kind::Line;
    shape.line = segment;
    shape.colour = colour;
    shape.width = width;
    return shape;
}

ChartShape text(QRectF rect, const QString& value, int alignment, bool bold = false)
{
    ChartShape shape;
    shape.kind = ChartShape::Kind::Text;
    shape.rect = rect;
    shape.text = value;
    shape.alignment = alignment;
    shape.colour = InkColour;
    // Every text is drawn in ink; callers change only the frame, alignment and weight.
    shape.bold = bold;
    return shape;
}

struct Range {
    Money low;
    Money high;
};

// The lowest and highest value over all groups and series, each clamped so the range always
// contains zero, because a default Money starts both ends. For example, values 300 and 1200 give
// the range 0 to 1200.
Range valueRange(const ChartContent& content)
{
    Range range;
    for (const ChartContent::Group& group : content.groups)
        for (const Money value : group.values) {
            range.low = std::min(range.low, value);
            range.high = std::max(range.high, value);
        }
    return range;
}

qreal widest(const QFontMetricsF& metrics, const QStringList& texts)
{
    qreal width = 0;
    for (const QString& value : texts)
        width = std::max(width, metrics.horizontalAdvance(value));
    return width;
}

QString hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

QString number(qreal value) { return QString::number(value, 'f', 2); }

// Plot each group as one horizontal bar from the zero line. The label column on the left takes the
// widest label but at most 30% of the width, and the note column on the right at most 35%. The
// value axis runs along x.
void layoutBars(const ChartContent& content, ChartDrawing& drawing, const QFontMetricsF& metrics)
{
    const QSizeF size = drawing.size;
    const qreal lineHeight = metrics.height();
    QStringList labels, notes;
    for (const ChartContent::Group& group : content.groups) {
        labels << group.label;
        notes << group.note;
    }
    const qreal labelWidth = std::min(widest(metrics, labels), size.width() * 0.3);
    const qreal noteWidth = std::min(widest(metrics, notes), size.width() * 0.35);
    const Range range = valueRange(content);
    const std::vector<Money> ticks = axisTicks(range.low, range.high);
    const qreal left = Margin + labelWidth + Gap;
    // The max() keeps at least 10 pixels of plot when the labels and notes fill a narrow widget.
    const qreal right = std::max(left + 10, size.width() - Margin - noteWidth - Gap);
    const qreal top = Margin;
    const qreal bottom = std::max(top + 10, size.height() - Margin - lineHeight - 4);
    const double span = double(ticks.back().units() - ticks.front().units());
    // The tick span is at least one step because axisTicks never returns one tick; max(1.0, …)
    // only guards the division. For example, ticks from -250 to 1250 units over a plot from x=100
    // to x=400 give 300/1500 = 0.2 pixels per unit.
    drawing.pixelsPerUnit = (right - left) / std::max(1.0, span);
    // The first tick is at or below zero, so zero lies at or right of `left`. In the example
    // above, zero = 100 + 250 * 0.2 = 150.
    drawing.zero = left - double(ticks.front().units()) * drawing.pixelsPerUnit;

    for (const Money tick : ticks) {
        const qreal x = drawing.zero + double(tick.units()) * drawing.pixelsPerUnit;
        drawing.shapes.push_back(line(QLineF(x, top, x, bottom), GridColour));
        const qreal width = metrics.horizontalAdvance(tickText(tick, content.decimalSeparator)) + 4;
        drawing.shapes.push_back(text(QRectF(x - width / 2, bottom + 2, width, lineHeight),
                                      tickText(tick, content.decimalSeparator), Qt::AlignCenter));
    }

    // Each group gets an equal band of the plot height, and its bar fills the middle 70% of it.
    // layoutChart has already ruled out an empty group list, so this never divides by zero.
    const qreal band = (bottom - top) / qreal(content.groups.size());
    const qreal thickness = band * 0.7;
    for (std::size_t i = 0; i < content.groups.size(); ++i) {
        const ChartContent::Group& group = content.groups[i];
        const qreal bandTop = top + band * qreal(i);
        const qreal centre = bandTop + band / 2;
        // Bars show series 0 only. A group with no values gets a bar of zero length but keeps its
        // label, note and hit area.
        const Money value = group.values.empty() ? Money() : group.values.front();
        const qreal end = drawing.zero + double(value.units()) * drawing.pixelsPerUnit;
        drawing.shapes.push_back(box(QRectF(QPointF(drawing.zero, centre - thickness / 2),
                                            QPointF(end, centre + thickness / 2)),
                                     group.muted ? MutedColour : seriesColour(0), int(i), 0, group.muted));
        drawing.shapes.push_back(text(QRectF(Margin, bandTop, labelWidth, band),
                                      metrics.elidedText(group.label, Qt::ElideRight, labelWidth),
                                      Qt::AlignRight | Qt::AlignVCenter));
        // For a negative bar the note starts just right of the zero line instead of at the bar's
        // left end, so it never overlaps the bar.
        const qreal noteLeft = std::max(end, drawing.zero) + 4;
        drawing.shapes.push_back(text(QRectF(noteLeft, bandTop, std::max(0.0, size.width() - Margin - noteLeft), band),
                                      group.note, Qt::AlignLeft | Qt::AlignVCenter));
        // The hit area spans the whole row from the plot's left edge to the right margin, so a
        // click on the note or on empty space also opens the group.
        drawing.hitAreas.push_back({QRectF(left, bandTop, size.width() - Margin - left, band), int(i)});
    }
    // Pushed last so the zero line is drawn over the bars.
    drawing.shapes.push_back(line(QLineF(drawing.zero, top, drawing.zero, bottom), InkColour, 1.5));
}

// Plot groups as bands along x (a month each), with one column per series side by side and, when
// lastSeriesIsLine, the last series as dots joined by a line. The legend takes the top line. The
// value axis runs along y, so amounts grow upward while pixel y grows downward.
void layoutColumns(const ChartContent& content, ChartDrawing& drawing, const QFontMetricsF& metrics)
{
    const QSizeF size = drawing.size;
    const qreal lineHeight = metrics.height();
    const int seriesCount = int(content.series.size());
    // The line series, when present, takes no column slot.
    const int columnSeries = seriesCount - (content.lastSeriesIsLine ? 1 : 0);

    // The legend: a swatch and the name of each series.
    qreal x = Margin;
    for (int s = 0; s < seriesCount; ++s) {
        const qreal swatch = lineHeight * 0.7;
        const qreal swatchTop = Margin + (lineHeight - swatch) / 2;
        const QRectF swatchRect(x, swatchTop, swatch, swatch);
        if (content.lastSeriesIsLine && s == seriesCount - 1) {
            drawing.shapes.push_back(line(QLineF(x, swatchRect.center().y(), x + swatch, swatchRect.center().y()),
                                          seriesColour(s), 1.5));
            // The legend swatch of the line series is a short line with a half-sized dot on it,
            // matching how that series is plotted. Legend shapes carry group -1, so groupAt never
            // targets them and boxesOf only finds them when asked for group -1.
            ChartShape dot = box(swatchRect.adjusted(swatch * 0.25, swatch * 0.25, -swatch * 0.25, -swatch * 0.25),
                                 seriesColour(s), -1, s);
            dot.kind = ChartShape::Kind::Dot;
            drawing.shapes.push_back(dot);
        } else {
            drawing.shapes.push_back(box(swatchRect, seriesColour(s), -1, s));
        }
        x += swatch + 4;
        const qreal width = metrics.horizontalAdvance(content.series[s]) + 2;
        drawing.shapes.push_back(text(QRectF(x, Margin, width, lineHeight), content.series[s],
                                      Qt::AlignLeft | Qt::AlignVCenter));
        x += width + 3 * Gap;
    }

    const Range range = valueRange(content);
    const std::vector<Money> ticks = axisTicks(range.low, range.high);
    QStringList tickTexts;
    for (const Money tick : ticks)
        tickTexts << tickText(tick, content.decimalSeparator);
    const qreal tickWidth = widest(metrics, tickTexts);
    const qreal left = Margin + tickWidth + Gap;
    const qreal right = std::max(left + 10, size.width() - Margin);
    // The plot starts below the legend line plus half a line, so the label of the top tick, which
    // is centred on its grid line, still fits under the legend.
    const qreal top = Margin + lineHeight + Gap + lineHeight / 2;
    const qreal bottom = std::max(top + 10, size.height() - Margin - lineHeight - 4);
    const double span = double(ticks.back().units() - ticks.front().units());
    drawing.pixelsPerUnit = (bottom - top) / std::max(1.0, span);
    // The first tick is at or below zero, so the zero line lies at or above `bottom`. yOf
    // subtracts because screen y grows downward.
    drawing.zero = bottom + double(ticks.front().units()) * drawing.pixelsPerUnit;
    const auto yOf = [&](Money value) { return drawing.zero - double(value.units()) * drawing.pixelsPerUnit; };

    for (int t = 0; t < int(ticks.size()); ++t) {
        const qreal y = yOf(ticks[std::size_t(t)]);
        drawing.shapes.push_back(line(QLineF(left, y, right, y), GridColour));
        drawing.shapes.push_back(text(QRectF(Margin, y - lineHeight / 2, tickWidth, lineHeight), tickTexts[t],
                                      Qt::AlignRight | Qt::AlignVCenter));
    }

    const int groupCount = int(content.groups.size());
    const qreal band = (right - left) / qreal(groupCount);
    // All columns of a group share the middle 80% of its band, leaving 10% on each side as a gap
    // between groups.
    const qreal column = band * 0.8 / qreal(std::max(1, columnSeries));
    QStringList labels;
    for (const ChartContent::Group& group : content.groups)
        labels << group.label;
    // Labels too wide for their band are shown for every second (third...) group.
    const int stride = std::max(1, int(std::ceil((widest(metrics, labels) + Gap) / band)));
    std::vector<QPointF> dots;
    for (int i = 0; i < groupCount; ++i) {
        const ChartContent::Group& group = content.groups[std::size_t(i)];
        const qreal bandLeft = left + band * qreal(i);
        // A group with fewer values than column series draws only the columns it has values for.
        for (int s = 0; s < columnSeries && s < int(group.values.size()); ++s) {
            const qreal columnLeft = bandLeft + band * 0.1 + column * qreal(s);
            drawing.shapes.push_back(box(QRectF(QPointF(columnLeft, drawing.zero),
                                                QPointF(columnLeft + column, yOf(group.values[std::size_t(s)]))),
                                         seriesColour(s), i, s));
        }
        // A point is plotted only when the group holds a value for every series, including the
        // line's. Groups without one are skipped, and the line joins the neighbouring points
        // directly.
        if (content.lastSeriesIsLine && int(group.values.size()) == seriesCount)
            dots.emplace_back(bandLeft + band / 2, yOf(group.values.back()));
        if (i % stride == 0)
            drawing.shapes.push_back(text(QRectF(bandLeft + band / 2 - band * stride / 2.0, bottom + 2,
                                                 band * stride, lineHeight),
                                          group.label, Qt::AlignHCenter | Qt::AlignTop));
        drawing.hitAreas.push_back({QRectF(bandLeft, top, band, bottom - top), i});
    }
    // Pushed after the columns so the zero line stays visible over them.
    drawing.shapes.push_back(line(QLineF(left, drawing.zero, right, drawing.zero), InkColour, 1.5));
    if (!dots.empty()) {
        const QColor colour = seriesColour(seriesCount - 1);
        for (std::size_t k = 1; k < dots.size(); ++k)
            drawing.shapes.push_back(line(QLineF(dots[k - 1], dots[k]), colour, 1.5));
        // The dot radius scales with the band width but stays between 2.5 and 5 pixels.
        const qreal radius = std::clamp(band * 0.12, 2.5, 5.0);
        for (std::size_t k = 0; k < dots.size(); ++k) {
            ChartShape dot = box(QRectF(dots[k].x() - radius, dots[k].y() - radius, 2 * radius, 2 * radius), colour,
                                 int(k), seriesCount - 1);
            // Changing the kind to Dot after using box() keeps the colour and series but makes
            // boxesOf skip these shapes.
            dot.kind = ChartShape::Kind::Dot;
            drawing.shapes.push_back(dot);
        }
    }
}

} // namespace

// Returns at the first non-zero value. Groups without values count as empty.
bool ChartContent::isEmpty() const
{
    for (const Group& group : groups)
        for (const Money value : group.values)
            if (!value.isZero())
                return false;
    return true;
}

// Round steps are tried from the smallest upward; the first that covers low to high within
// maxIntervals intervals wins. For example, from 0 to 1250 units with 6 intervals: 100 needs 13
// and 200 needs 7, so 250 is chosen, giving ticks at 0, 250, … 1250.
std::vector<Money> axisTicks(Money low, Money high, int maxIntervals)
{
    // The axis always includes zero, even when every amount lies on one side of it.
    low = std::min(low, Money());
    high = std::max(high, Money());
    const std::int64_t lowUnits = low.units(), highUnits = high.units();
    constexpr std::array<std::int64_t, 4> Mantissas = {10, 20, 25, 50}; // tenths
    std::int64_t step = 0;
    constexpr std::int64_t LargestPower = 100'000'000'000'000'000; // 10^17: steps up to 5 * 10^17 stay in range
    for (std::int64_t power = 10; step == 0 && power <= LargestPower; power *= 10) {
        for (const std::int64_t mantissa : Mantissas) {
            const std::int64_t candidate = power * mantissa / 10; // a cent (100 units) at the least
            if (candidate < 100)
                continue;
            // C++ division truncates toward zero. Since lowUnits is at most zero, subtracting one
            // on a remainder gives the floor, for example -300 / 250 → -1, then -2. The line below
            // likewise rounds the non-negative highUnits up.
            const std::int64_t first = lowUnits / candidate - (lowUnits % candidate != 0 ? 1 : 0);
            const std::int64_t last = highUnits / candidate + (highUnits % candidate != 0 ? 1 : 0);
            if (last - first <= maxIntervals) {
                step = candidate;
                break;
            }
        }
    }
    if (step == 0)
        step = LargestPower * 10;
    std::int64_t first = lowUnits / step - (lowUnits % step != 0 ? 1 : 0);
    std::int64_t last = highUnits / step + (highUnits % step != 0 ? 1 : 0);
    if (first == last)
        ++last; // an empty chart still has an axis from 0 to one step
    std::vector<Money> ticks;
    for (std::int64_t k = first; k <= last; ++k)
        ticks.push_back(Money::fromUnits(k * step));
    return ticks;
}

QString tickText(Money tick, QChar decimalSeparator)
{
    // Whole amounts drop the decimals. Any other tick uses Money's display text with the given
    // separator.
    if (tick.units() % Money::Scale == 0)
        return QString::number(tick.units() / Money::Scale) + QLatin1Char('$');
    return tick.toDisplayText(decimalSeparator);
}

QColor seriesColour(int series)
{
    switch (series) {
    case 0:
        return QColor(0x00, 0x5A, 0x9C); // dark blue
    case 1:
        return QColor(0xF0, 0xA8, 0x30); // light orange
    default:
        return InkColour;
    }
}

// The first hit area containing the point wins. Hit areas of neighbouring groups share only their
// edges.
int ChartDrawing::groupAt(QPointF point) const
{
    for (const auto& [area, group] : hitAreas)
        if (area.contains(point))
            return group;
    return -1;
}

// Only shapes of kind Box are returned, so line-series dots never appear here.
std::vector<QRectF> ChartDrawing::boxesOf(int group, int series) const
{
    std::vector<QRectF> boxes;
    for (const ChartShape& shape : shapes)
        if (shape.kind == ChartShape::Kind::Box && shape.group == group && shape.series == series)
            boxes.push_back(shape.rect);
    return boxes;
}

QStringList ChartDrawing::texts() const
{
    QStringList all;
    for (const ChartShape& shape : shapes)
        if (shape.kind == ChartShape::Kind::Text)
            all << shape.text;
    return all;
}

ChartDrawing layoutChart(const ChartContent& content, QSizeF size, const QFont& font)
{
    ChartDrawing drawing;
    drawing.size = size;
    drawing.font = font;
    const QFontMetricsF metrics(font);
    // No groups, or only zero amounts, show just the empty text in bold, centred in the whole
    // size. No axes or hit areas are produced, so groupAt returns -1 everywhere.
    if (content.groups.empty() || content.isEmpty()) {
        drawing.shapes.push_back(text(QRectF(QPointF(0, 0), size), content.emptyText, Qt::AlignCenter, true));
        return drawing;
    }
    if (content.kind == ChartContent::Kind::Bars)
        layoutBars(content, drawing, metrics);
    else
        layoutColumns(content, drawing, metrics);
    return drawing;
}

void paintChart(QPainter& painter, const ChartDrawing& drawing)
{
    // save() and restore() hand the painter back to the caller with its pen, brush, font and hints
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), drawing.size), Qt::white);
    QFont bold = drawing.font;
    bold.setBold(true);
    for (const ChartShape& shape : drawing.shapes) {
        switch (shape.kind) {
        case ChartShape::Kind::Box:
            painter.setPen(Qt::NoPen);
            painter.setBrush(shape.colour);
            painter.drawRect(shape.rect);
            // A hatched box is painted twice: first its fill, then a diagonal-line brush in ink
            // over the same rectangle.
            if (shape.hatched) {
                painter.setBrush(QBrush(InkColour, Qt::BDiagPattern));
                painter.drawRect(shape.rect);
            }
            break;
        case ChartShape::Kind::Dot:
            // The white outline keeps a dot visible where it sits on a column of another colour.
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(shape.colour);
            painter.drawEllipse(shape.rect);
            break;
        case ChartShape::Kind::Line:
            painter.setPen(QPen(shape.colour, shape.width));
            painter.drawLine(shape.line);
            break;
        case ChartShape::Kind::Text:
            painter.setPen(shape.colour);
            painter.setFont(shape.bold ? bold : drawing.font);
            painter.drawText(shape.rect, shape.alignment, shape.text);
            break;
        }
    }
    painter.restore();
}

// The SVG mirrors paintChart shape by shape. Each number is written with two decimals and a '.',
// because QString::number does not follow the locale, and colours are written as #rrggbb.
QString chartSvg(const ChartDrawing& drawing, const QString& title)
{
    const QFontMetricsF metrics(drawing.font);
    // A font set in points is converted to CSS pixels at 96 per inch, so 9 pt becomes 12 px.
    const qreal fontSize = drawing.font.pixelSize() > 0 ? drawing.font.pixelSize() : drawing.font.pointSizeF() * 96 / 72;
    // The multi-argument arg() fills %1 to %6 in one pass, so a title or font family containing
    // text like "%2" is not substituted again. The hatch pattern defined here is what hatched
    // boxes refer to as url(#hatch).
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\" role=\"img\" font-family=\"%3\" font-size=\"%4\">"
                                 "<title>%5</title><defs><pattern id=\"hatch\" width=\"6\" height=\"6\" "
                                 "patternUnits=\"userSpaceOnUse\"><path d=\"M0,6 L6,0\" stroke=\"%6\" "
                                 "stroke-width=\"1\"/></pattern></defs><rect width=\"100%\" height=\"100%\" "
                                 "fill=\"#ffffff\"/>")
                      .arg(number(drawing.size.width()), number(drawing.size.height()),
                           drawing.font.family().toHtmlEscaped(), number(fontSize), title.toHtmlEscaped(),
                           hex(InkColour));
    for (const ChartShape& shape : drawing.shapes) {
        const QRectF& r = shape.rect;
        switch (shape.kind) {
        case ChartShape::Kind::Box:
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                       .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()), hex(shape.colour));
            if (shape.hatched)
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"url(#hatch)\"/>")
                           .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
            break;
        case ChartShape::Kind::Dot:
            svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"#ffffff\"/>")
                       .arg(number(r.center().x()), number(r.center().y()), number(r.width() / 2), hex(shape.colour));
            break;
        case ChartShape::Kind::Line:
            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>")
                       .arg(number(shape.line.x1()), number(shape.line.y1()), number(shape.line.x2()),
                            number(shape.line.y2()), hex(shape.colour), number(shape.width));
            break;
        case ChartShape::Kind::Text: {
            QString anchor = QStringLiteral("start");
            qreal x = r.left();
            // Qt's horizontal alignment maps to SVG's text-anchor, with the anchor x at the
            // matching edge or the centre of the frame.
            if (shape.alignment & Qt::AlignRight) {
                anchor = QStringLiteral("end");
                x = r.right();
            } else if (shape.alignment & Qt::AlignHCenter) {
                anchor = QStringLiteral("middle");
                x = r.center().x();
            }
            // The baseline that centres the text's ascent and descent in its frame, or
            // sits it at the top of the frame.
            const qreal y = shape.alignment & Qt::AlignTop
                                ? r.top() + metrics.ascent()
                                : r.center().y() + (metrics.ascent() - metrics.descent()) / 2;
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" fill=\"%4\"%5>%6</text>")
                       .arg(number(x), number(y), anchor, hex(shape.colour),
                            shape.bold ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                            shape.text.toHtmlEscaped());
            break;
        }
        }
    }
    return svg + QStringLiteral("</svg>");
}

} // namespace platform

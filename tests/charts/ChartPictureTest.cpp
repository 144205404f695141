/*
 * Checks how charts are laid out, painted and exported: the axis ticks, the series colours, the
 * bars' scale in the painted image, the empty-period message, the columns and difference line of
 * the cash chart, and the SVG text. Each test builds chart content through the charts functions
 * and lays it out with layoutChart. It then compares the returned ChartDrawing's boxes, texts and
 * shapes with the amounts, and, where a picture is painted, samples its pixels at the laid-out
 * places.
 */
#include "platform/ChartPicture.h"
#include "platform/ChartView.h"

#include "charts/ChartTables.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using budget::Money;

namespace {

// Whether `step` is 1, 2, 2.5 or 5 times a power of ten (in ten-thousandths).
bool isRoundStep(std::int64_t step)
{
    // Strips trailing zeros, so 250000 becomes 25 and passes, while 3000 becomes 3 and fails.
    while (step % 10 == 0)
        step /= 10;
    return step == 1 || step == 2 || step == 25 || step == 5;
}

double lightness(const QColor& colour)
{
    // Each sRGB channel is linearised and weighted by the Rec. 709 coefficients, giving relative
    // luminance: 0 for black and 1 for white.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

platform::ChartContent spending()
{
    // The total is 12806000 + 4502500 + 99900 + 1001 = 17409401 units, so Rent's share is 73.6%.
    // The last bar is "Other", holding two categories.
    std::vector<charts::CategoryBar> bars{
        {QStringLiteral("Rent"), Money::fromUnits(12806000), {QStringLiteral("Rent")}, false},
        {QStringLiteral("Food & <drink>"), Money::fromUnits(4502500), {QStringLiteral("Food & <drink>")}, false},
        {QStringLiteral("Books"), Money::fromUnits(99900), {QStringLiteral("Books")}, false},
        {charts::OtherLabel, Money::fromUnits(1001), {QStringLiteral("A"), QStringLiteral("B")}, true},
    };
    // The comma separator makes the texts read like "1280,60$".
    return charts::spendingView(bars, QChar(',')).chart;
}

} // namespace

TEST(ChartAxis, TicksAreRoundAndCoverTheMaximum)
{
    const struct {
        const char* maximum;
        const char* step;
    } cases[] = {{"0.01", "0.01"}, {"7", "2"}, {"99.99", "20"}, {"128.06", "25"}, {"1000000", "200000"}, {"0", "0.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        const Money maximum = Money::parse(QString::fromLatin1(c.maximum)).value();
        const std::vector<Money> ticks = platform::axisTicks(Money(), maximum);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_EQ(ticks.front(), Money());
        EXPECT_GE(ticks.back(), maximum);
        EXPECT_LE(ticks.size(), 7u);
        // The step is taken from the first two ticks, and every later gap must equal it.
        const std::int64_t step = ticks[1].units() - ticks[0].units();
        EXPECT_EQ(Money::fromUnits(step), Money::parse(QString::fromLatin1(c.step)).value());
        EXPECT_TRUE(isRoundStep(step));
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_EQ(ticks[k].units() - ticks[k - 1].units(), step);
        // The last tick is the first multiple of the step at or over the maximum.
        EXPECT_LT(ticks.back().units() - step, std::max<std::int64_t>(maximum.units(), 1));
    }
    // Below zero too, zero among the ticks.
    const std::vector<Money> both = platform::axisTicks(Money::fromCents(-7000), Money::fromCents(12806));
    // When the range spans zero, zero must fall exactly on a tick rather than between two.
    EXPECT_NE(std::find(both.begin(), both.end(), Money()), both.end());
    EXPECT_LE(both.front(), Money::fromCents(-7000));
    // A whole amount drops its decimals (250.00 shows as "250$"); a fraction keeps them with the
    // given separator.
    EXPECT_EQ(platform::tickText(Money::fromCents(25000), QChar(',')), "250$");
    EXPECT_EQ(platform::tickText(Money::fromCents(25), QChar(',')), "0,25$");
}

TEST(ChartColours, SeriesStayApartInGrey)
{
    const QColor first = platform::seriesColour(0), second = platform::seriesColour(1);
    // The luminance gap of more than 0.25 keeps the two series, and the muted colour, apart once
    // colour is lost.
    EXPECT_GT(std::abs(lightness(first) - lightness(second)), 0.25);
    EXPECT_GT(std::abs(lightness(platform::MutedColour) - lightness(first)), 0.25);
    // Blue against orange: the pair that red-green blindness keeps apart.
    EXPECT_GT(first.blue(), first.red());
    EXPECT_GT(second.red(), second.blue());
}

// The bars' lengths are the table's amounts to scale, at any size and pixel
// ratio, and the picture shows them at the place the layout gives.
TEST(ChartPicture, BarsAreTheAmountsToScaleAtEverySizeAndPixelRatio)
{
    platform::ChartView view;
    view.setContent(spending());
    for (const QSize size : {QSize(420, 260), QSize(900, 600)}) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 @%3").arg(size.width()).arg(size.height()).arg(ratio).toStdString());
            // The layout is in logical pixels, while the picture has size times ratio device
            // pixels, so sampled points are scaled by the ratio.
            const platform::ChartDrawing drawing = platform::layoutChart(view.content(), QSizeF(size), view.font());
            const QImage image = view.picture(size, ratio);
            EXPECT_EQ(image.size(), size * ratio);
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            double perUnit = 0;
            for (int group = 0; group < 4; ++group) {
                const std::vector<QRectF> boxes = drawing.boxesOf(group);
                ASSERT_EQ(boxes.size(), 1u);
                const QRectF bar = boxes.front();
                EXPECT_GE(bar.left(), 0);
                EXPECT_LE(bar.right(), size.width());
                const double amount = double(view.content().groups[std::size_t(group)].values.front().units());
                if (group == 0)
                    perUnit = bar.width() / amount;
                else
                    EXPECT_NEAR(bar.width(), amount * perUnit, 0.01);
                // Painted where laid out: the bar's colour inside its end.
                if (bar.width() >= 4) {
                    // The sample is taken two logical pixels inside the bar's right end, so it
                    // misses the edge's antialiasing.
                    const QPoint inside((bar.right() - 2) * ratio, bar.center().y() * ratio);
                    const QColor expected = group == 3 ? platform::MutedColour : platform::seriesColour(0);
                    if (group != 3) {
                        EXPECT_EQ(image.pixelColor(inside).rgb(), expected.rgb());
                    }
                }
            }
            // Every text of the table is drawn, "Other" included.
            const QStringList texts = drawing.texts();
            // The label's text shows 12806000 units with a comma, followed by 12806000 / 17409401
            // rounded to tenths of a percent.
            EXPECT_TRUE(texts.contains(QStringLiteral("1280,60$ (73,6%)"))) << texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(texts.contains(charts::OtherLabel));
            // A click on a bar's row opens that bar.
            EXPECT_EQ(drawing.groupAt(drawing.boxesOf(1).front().center()), 1);
        }
    }
}

TEST(ChartPicture, AnEmptyPeriodShowsItsMessageAlone)
{
    const platform::ChartContent empty = charts::spendingView({}, QChar('.')).chart;
    const platform::ChartDrawing drawing = platform::layoutChart(empty, QSizeF(400, 300), QFont());
    EXPECT_EQ(drawing.texts(), QStringList{"No expenses in this period"});
    // -1 means the point lies on no bar; an empty chart has none.
    EXPECT_EQ(drawing.groupAt(QPointF(200, 150)), -1);
    platform::ChartView view;
    view.setContent(empty);
    EXPECT_EQ(view.accessibleDescription(), "No expenses in this period");
}

TEST(ChartPicture, ColumnsStandOnZeroAndTheDifferenceIsALine)
{
    std::vector<charts::CashMonth> months{
        {{1, 2026}, Money::fromCents(300000), Money::fromCents(120000)},
        {{2, 2026}, Money::fromCents(0), Money::fromCents(50000)},
    };
    const platform::ChartContent content = charts::cashView(months, QChar('.')).chart;
    const platform::ChartDrawing drawing = platform::layoutChart(content, QSizeF(500, 300), QFont());
    // The second argument selects the series within month 0: income first, then expenses.
    const QRectF income = drawing.boxesOf(0, 0).front(), expenses = drawing.boxesOf(0, 1).front();
    EXPECT_NEAR(income.bottom(), drawing.zero, 0.01);
    // The column heights keep the ratio of the amounts: 300000 / 120000 cents = 2.5.
    EXPECT_NEAR(income.height() / expenses.height(), 2.5, 0.001);
    int dots = 0;
    for (const platform::ChartShape& shape : drawing.shapes)
        dots += shape.kind == platform::ChartShape::Kind::Dot && shape.group >= 0;
    EXPECT_EQ(dots, 2);
    // February's difference is below zero: its dot lies under the axis.
    for (const platform::ChartShape& shape : drawing.shapes)
        if (shape.kind == platform::ChartShape::Kind::Dot && shape.group == 1) {
            // February's difference is 0 - 500 = -500. Screen y grows downward, so a value below
            // zero has a y greater than the zero line.
            EXPECT_GT(shape.rect.center().y(), drawing.zero);
        }
}

TEST(ChartPicture, TheSvgDrawsTheSameShapesWithTextsEscaped)
{
    const platform::ChartDrawing drawing = platform::layoutChart(spending(), QSizeF(600, 300), QFont());
    const QString svg = platform::chartSvg(drawing, QStringLiteral("Spending <by> category"));
    EXPECT_TRUE(svg.startsWith(QStringLiteral("<svg ")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</svg>")));
    // The whole SVG must be a single line with no newline characters.
    EXPECT_FALSE(svg.contains(QLatin1Char('\n')));
    // The label's "&" and angle brackets must appear escaped, as must the title's.
    EXPECT_TRUE(svg.contains(QStringLiteral("Food &amp; &lt;drink&gt;")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<title>Spending &lt;by&gt; category</title>")));
    const QRectF bar = drawing.boxesOf(0).front();
    // Bar widths are written with two decimals, so the text matches the drawing's box.
    EXPECT_TRUE(svg.contains(QStringLiteral("width=\"%1\"").arg(QString::number(bar.width(), 'f', 2))));
}

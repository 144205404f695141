/*
 * Paints every picture the program shows with QPainter into pixmaps of the asked size: toolbar
 * buttons, the toolbar's gradient, the splash banner, the wizard's picture and the window icon.
 * Each public function makes a pixmap, transparent through blank() except for the gradient, turns
 * on antialiasing and hands a rectangle to the drawing helpers drawCoin, drawDocument and
 * drawPicture. The helpers place every shape as a fraction of the rectangle they are given, so
 * each picture scales with the requested size. The colour constants are shared by all of them.
 */
#include "app/Artwork.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

// Shared palette: Ink is used for outlines and text, Paper fills sheets, and the four other
// colours fill shapes across the pictures.
const QColor Ink(40, 50, 70);
const QColor Paper(250, 250, 245);
const QColor Green(40, 140, 70);
const QColor Red(192, 0, 0);
const QColor Blue(40, 90, 170);
const QColor Gold(220, 170, 40);

// An empty or negative size is raised to at least 1×1 on each side, so a QPainter can always open
// on the result; QSize(0, 20) gives a 1×20 pixmap.
QPixmap blank(QSize size)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A coin marked with a dollar sign.
void drawCoin(QPainter& p, const QRectF& r)
{
    // The outline width scales with the coin: a 32-pixel coin gets a 2-pixel pen.
    p.setPen(QPen(Ink, r.width() / 16));
    p.setBrush(Gold);
    p.drawEllipse(r);
    QFont font = p.font();
    font.setBold(true);
    // The glyph is 60% of the coin's height and never below 4 pixels; for the 14-pixel coin of the
    // 16-pixel icon it is int(8.4) = 8.
    font.setPixelSize(std::max(4, int(r.height() * 0.6)));
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("$"));
}

// A paper sheet with three ruled lines, inset by a fifth of its width on each side; the outline
// pen stays 1.5 pixels whatever the size.
void drawDocument(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Paper);
    p.drawRect(r);
    for (int line = 1; line <= 3; ++line) {
        // The lines fall at 1/4.5, 2/4.5 and 3/4.5 of the height: for a sheet 90 high starting at
        // 0 they are at y = 20, 40 and 60, leaving the lower part blank.
        const double y = r.top() + r.height() * line / 4.5;
        p.drawLine(QPointF(r.left() + r.width() * 0.2, y), QPointF(r.right() - r.width() * 0.2, y));
    }
}

// Draws toolbar picture number `index` into r; an index outside 0 to 9 draws nothing and leaves
// the pixmap transparent. Each case sets its own pen and brush first, since the painter keeps
// whatever an earlier helper left on it.
void drawPicture(QPainter& p, int index, const QRectF& r)
{
    const double w = r.width();
    const double h = r.height();
    // at() and box() turn fractions of r into points and rectangles: with r 32×32 at the origin,
    // at(0.5, 0.25) is (16, 8) and box(0.2, 0.08, 0.5, 0.8) is 16×25.6 at (6.4, 2.56).
    const auto at = [&](double x, double y) { return QPointF(r.left() + x * w, r.top() + y * h); };
    const auto box = [&](double x, double y, double bw, double bh) {
        return QRectF(r.left() + x * w, r.top() + y * h, bw * w, bh * h);
    };
    switch (index) {
    case 0: // new budget: a sheet with a plus
        drawDocument(p, box(0.2, 0.08, 0.5, 0.8));
        // The plus sits over the sheet's lower right corner; round caps soften its ends.
        p.setPen(QPen(Green, w / 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.72, 0.55), at(0.72, 0.9));
        p.drawLine(at(0.55, 0.72), at(0.89, 0.72));
        break;
    case 1: { // open budget: a folder
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Gold);
        QPainterPath folder;
        folder.moveTo(at(0.1, 0.25));
        folder.lineTo(at(0.4, 0.25));
        folder.lineTo(at(0.48, 0.35));
        folder.lineTo(at(0.9, 0.35));
        folder.lineTo(at(0.9, 0.85));
        folder.lineTo(at(0.1, 0.85));
        // The path is the back panel with its raised tab between 0.4 and 0.48 of the width; the
        // lighter rectangle drawn next is the front flap over its lower part.
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(Gold.lighter(130));
        p.drawRect(box(0.1, 0.45, 0.8, 0.4));
        break;
    }
    case 2: // expense entry: a sheet and a pen
        drawDocument(p, box(0.12, 0.08, 0.55, 0.82));
        p.setPen(QPen(Blue, w / 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.5, 0.8), at(0.88, 0.3));
        p.setPen(QPen(Ink, w / 30));
        // A short thin ink line continues the pen's stroke past its lower end as the nib.
        p.drawLine(at(0.45, 0.87), at(0.5, 0.8));
        break;
    case 3: // search: a magnifying glass
        p.setPen(QPen(Ink, w / 12));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(box(0.15, 0.1, 0.5, 0.5));
        p.setPen(QPen(Ink, w / 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.58, 0.55), at(0.85, 0.85));
        break;
    case 4: { // manual planning: a calendar page
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Paper);
        p.drawRect(box(0.15, 0.15, 0.7, 0.7));
        p.setBrush(Red);
        p.drawRect(box(0.15, 0.15, 0.7, 0.18));
        p.setBrush(Ink);
        // A grid of 3 rows by 4 columns of small ink squares stands for the days, 0.16 of the
        // width apart across and 0.13 of the height apart down.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                p.drawRect(box(0.22 + column * 0.16, 0.42 + row * 0.13, 0.07, 0.06));
        break;
    }
    case 5: { // automatic planning: a calendar page and a circular arrow
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Paper);
        p.drawRect(box(0.08, 0.1, 0.55, 0.55));
        p.setBrush(Red);
        p.drawRect(box(0.08, 0.1, 0.55, 0.14));
        p.setPen(QPen(Green, w / 12, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree: the arc starts at 30° and sweeps 280°, so an
        // 80° gap is left open.
        p.drawArc(box(0.42, 0.42, 0.45, 0.45), 30 * 16, 280 * 16);
        break;
    }
    case 6: // follow-up: bars
        p.setPen(QPen(Ink, 1.5));
        // The baseline is drawn first; all four bars end on it at 0.88 of the height (0.5 + 0.38,
        // 0.3 + 0.58, 0.4 + 0.48, 0.15 + 0.73).
        p.drawLine(at(0.1, 0.88), at(0.9, 0.88));
        p.setBrush(Blue);
        p.drawRect(box(0.15, 0.5, 0.14, 0.38));
        p.setBrush(Green);
        p.drawRect(box(0.35, 0.3, 0.14, 0.58));
        p.setBrush(Red);
        p.drawRect(box(0.55, 0.4, 0.14, 0.48));
        p.setBrush(Gold);
        p.drawRect(box(0.75, 0.15, 0.14, 0.73));
        break;
    case 7: { // help: a question mark in a circle
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Blue);
        p.drawEllipse(box(0.12, 0.08, 0.76, 0.84));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(std::max(4, int(h * 0.6)));
        p.setFont(font);
        // A white pen for the mark on the blue disc; the font is sized from the picture's height,
        // at least 4 pixels.
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 8: // income: a coin over an upward arrow
        p.setPen(QPen(Green, w / 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.75, 0.85), at(0.75, 0.2));
        p.drawLine(at(0.75, 0.2), at(0.6, 0.38));
        p.drawLine(at(0.75, 0.2), at(0.9, 0.38));
        // drawCoin sets its own pen, brush and font, replacing the green arrow pen.
        drawCoin(p, box(0.08, 0.3, 0.52, 0.52));
        break;
    case 9: // charts: horizontal bars, longest first, over an axis
        p.setPen(QPen(Ink, 1.5));
        p.drawLine(at(0.14, 0.1), at(0.14, 0.9));
        // With no pen after the axis, the bars are fills only; all of them start on the axis at
        // 0.14 of the width.
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRect(box(0.14, 0.16, 0.74, 0.16));
        p.drawRect(box(0.14, 0.42, 0.5, 0.16));
        p.setBrush(Gold);
        p.drawRect(box(0.14, 0.68, 0.3, 0.16));
        break;
    default:
        break;
    }
}

} // namespace

// Picture `index` on a transparent background; drawPicture gets the pixmap's own size, so a zero
// size still paints into a 1×1 pixmap.
QPixmap toolbarPicture(int index, QSize size)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPicture(painter, index, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    return pixmap;
}

// The one opaque picture: the vertical gradient fills every pixel from light grey at the top to a
// darker blue-grey at the bottom, so no transparent fill is needed first.
QPixmap toolbarBackground(QSize size)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, pixmap.height());
    gradient.setColorAt(0, QColor(236, 238, 242));
    gradient.setColorAt(1, QColor(200, 205, 214));
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

// A coin of side 80% of the height, inset by 10% of the height, then the program's name in bold at
// 45% of the height, left-aligned and vertically centred right of a square as wide as the banner
// is high. For the 431×96 splash label the coin is 76.8 wide at (9.6, 9.6) and the text starts at
// x 96.
QPixmap splashPicture(QSize size)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(pixmap.size()));
    drawCoin(painter, QRectF(r.left() + r.height() * 0.1, r.top() + r.height() * 0.1, r.height() * 0.8,
                             r.height() * 0.8));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(std::max(4, int(r.height() * 0.45)));
    painter.setFont(font);
    painter.setPen(Ink);
    painter.drawText(r.adjusted(r.height(), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Budgora"));
    return pixmap;
}

// A sheet inset 15% from the left, 10% from the top, 30% from the right and 15% from the bottom,
// with a coin whose side is 45% of the width placed at (0.45w, 0.45h) over its lower right.
QPixmap wizardPicture(QSize size)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(pixmap.size()));
    drawDocument(painter, r.adjusted(r.width() * 0.15, r.height() * 0.1, -r.width() * 0.3, -r.height() * 0.15));
    drawCoin(painter, QRectF(r.width() * 0.45, r.height() * 0.45, r.width() * 0.45, r.width() * 0.45));
    return pixmap;
}

// The window icon holds three square coins of 16, 32 and 64 pixels, each inset one pixel so its
// outline is not clipped at the edge.
QIcon programIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 64}) {
        QPixmap pixmap = blank(QSize(side, side));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawCoin(painter, QRectF(1, 1, side - 2, side - 2));
        // The painter is ended before addPixmap takes the pixmap, so the pixmap is no longer being
        // painted when the icon gets it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace app

/*
 * Draws the buttons' pictures in code through an icon engine, so an icon is painted at any size
 * asked, from shapes on a 16 by 16 grid scaled to the target rectangle. picture() wraps a new
 * engine in an icon, and pictureButton() puts that icon on a fixed-size button without a caption.
 * A disabled icon is the same drawing at lower opacity; the other modes and the state do not
 * change it.
 */
#include "platform/Pictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace platform {

namespace {

const QColor Ink(40, 40, 40);
const QColor Paper(250, 250, 245);

// Draws a picture on a 16 by 16 grid scaled to the rectangle asked for.
class PictureEngine final : public QIconEngine {
public:
    explicit PictureEngine(Picture picture) : picture_(picture) {}

    // save() and restore() bracket the transform and opacity, so the painter is left as it came.
    // Translating before scaling puts the grid's origin at the rectangle's corner; a rectangle
    // that is not square stretches the picture.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A new pixmap's content is undefined, so it is cleared to transparent before the same
        // paint() draws on it.
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    // The picture kind is all an engine holds, so a clone needs nothing else.
    QIconEngine* clone() const override { return new PictureEngine(picture_); }

private:
    void draw(QPainter& p) const
    {
        switch (picture_) {
        case Picture::Add:
            p.fillRect(QRectF(7, 2, 2.2, 12), QColor(0, 128, 0));
            p.fillRect(QRectF(2, 6.9, 12, 2.2), QColor(0, 128, 0));
            return;
        case Picture::Erase:
            p.fillRect(QRectF(2, 6.9, 12, 2.2), QColor(176, 0, 0));
            return;
        case Picture::Calendar:
            p.setPen(QPen(Ink, 1));
            p.setBrush(Paper);
            // Outlines sit on half units so that a pen 1 unit wide covers whole grid cells rather
            // than straddling two.
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.fillRect(QRectF(1.5, 2.5, 13, 3), QColor(176, 0, 0));
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    p.fillRect(QRectF(3 + column * 2.8, 7 + row * 2.4, 1.6, 1.4), Ink);
            return;
        case Picture::Save:
            p.setPen(QPen(Ink, 1));
            p.setBrush(QColor(60, 90, 160));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.fillRect(QRectF(4, 2, 8, 5), Paper);
            p.fillRect(QRectF(4, 10, 8, 4), QColor(200, 200, 200));
            return;
        case Picture::Calculator:
            p.setPen(QPen(Ink, 1));
            p.setBrush(QColor(220, 220, 210));
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            p.fillRect(QRectF(4, 3, 8, 3), QColor(150, 190, 150));
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    p.fillRect(QRectF(4 + column * 3, 7.5 + row * 2.2, 2, 1.4), Ink);
            return;
        case Picture::Search:
            p.setPen(QPen(Ink, 1.6));
            p.setBrush(QColor(200, 225, 245));
            p.drawEllipse(QRectF(1.5, 1.5, 8.5, 8.5));
            p.setPen(QPen(Ink, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 9), QPointF(14, 14));
            return;
        case Picture::Refresh: {
            p.setPen(QPen(QColor(0, 110, 0), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree: from the top, 270 degrees counter-clockwise,
            // leaving the upper-right quarter open for the arrowhead.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 110, 0));
            // The arrowhead sits at the arc's top end, at x 8, and points right.
            const QPointF head[] = {QPointF(8, 0.5), QPointF(12, 3), QPointF(8, 5.5)};
            p.drawPolygon(head, 3);
            return;
        }
        }
    }

    Picture picture_;
};

} // namespace

QIcon picture(Picture picture) { return QIcon(new PictureEngine(picture)); }

QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& tip, Picture picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(platform::picture(picture));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // A fixed policy keeps the button at its size hint, the room its picture needs.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace platform

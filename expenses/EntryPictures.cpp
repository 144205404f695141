/*
 * Draws the entry buttons' pictures with QPainter at whatever size Qt asks for. entryPicture wraps
 * a PictureEngine in a QIcon. Qt then calls paint, or pixmap, which paints onto a transparent
 * pixmap through paint. Every shape is given in units of a 16 by 16 grid that paint scales to the
 * target rectangle, so one drawing serves every size.
 */
#include "expenses/EntryPictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace expenses {

namespace {

const QColor Ink(40, 40, 40);
const QColor Paper(250, 250, 245);

// Draws a picture on a 16 by 16 grid scaled to the rectangle asked for.
class PictureEngine final : public QIconEngine {
public:
    explicit PictureEngine(EntryPicture picture) : picture_(picture) {}

    // Grid to pixels: translate to the rectangle's corner, then scale by width/16 and height/16.
    // For a 32 by 32 rectangle the Add bar at (7, 2, 2.2, 12) covers 14 to 18.4 across and 4 to 28
    // down. save and restore give the caller back its own transform and opacity. The icon state is
    // not used, so on and off look the same.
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
        QPixmap picture(size);
        // Parts of the grid that no shape covers stay transparent rather than showing
        // uninitialised pixels.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    // The picture kind is the engine's only state, so a new engine of the same kind is a full
    // copy.
    QIconEngine* clone() const override { return new PictureEngine(picture_); }

private:
    void draw(QPainter& p) const
    {
        switch (picture_) {
        case EntryPicture::Add:
            // The vertical bar spans 7 to 9.2 and the horizontal one 6.9 to 9.1, so the two cross
            // near the grid's centre at 8.
            p.fillRect(QRectF(7, 2, 2.2, 12), QColor(0, 128, 0));
            p.fillRect(QRectF(2, 6.9, 12, 2.2), QColor(0, 128, 0));
            return;
        case EntryPicture::Erase:
            p.fillRect(QRectF(2, 6.9, 12, 2.2), QColor(176, 0, 0));
            return;
        case EntryPicture::Calendar:
            p.setPen(QPen(Ink, 1));
            p.setBrush(Paper);
            // Outlines sit on half units so that, at one pixel per unit, the one-unit pen covers
            // whole pixels: the edge at 1.5 fills 1 to 2.
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.fillRect(QRectF(1.5, 2.5, 13, 3), QColor(176, 0, 0));
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    p.fillRect(QRectF(3 + column * 2.8, 7 + row * 2.4, 1.6, 1.4), Ink);
            return;
        case EntryPicture::Save:
            p.setPen(QPen(Ink, 1));
            p.setBrush(QColor(60, 90, 160));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.fillRect(QRectF(4, 2, 8, 5), Paper);
            p.fillRect(QRectF(4, 10, 8, 4), QColor(200, 200, 200));
            return;
        case EntryPicture::Calculator:
            p.setPen(QPen(Ink, 1));
            p.setBrush(QColor(220, 220, 210));
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            p.fillRect(QRectF(4, 3, 8, 3), QColor(150, 190, 150));
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    p.fillRect(QRectF(4 + column * 3, 7.5 + row * 2.2, 2, 1.4), Ink);
            return;
        }
    }

    EntryPicture picture_;
};

} // namespace

QIcon entryPicture(EntryPicture picture) { return QIcon(new PictureEngine(picture)); }

} // namespace expenses

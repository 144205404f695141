/*
 * Shows a ChartContent as a widget. The chart is laid out again for each paint, click and mouse
 * move from the current content, size and font, so the drawing never goes out of date after a
 * resize or a new font. Clicks and hover both resolve through the drawing's hit areas.
 */
#include "platform/ChartView.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Mouse tracking delivers moves without a button held, so the hand cursor follows hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::setContent(ChartContent content)
{
    content_ = std::move(content);
    // Assistive tools hear the empty text only while the chart shows it; otherwise the description
    // is cleared.
    setAccessibleDescription(content_.isEmpty() ? content_.emptyText : QString());
    update();
}

ChartDrawing ChartView::drawing() const { return layoutChart(content_, QSizeF(size()), font()); }

QImage ChartView::picture(QSize size, qreal pixelRatio) const
{
    // The image is allocated in device pixels, while the device pixel ratio lets the layout and
    // painter work in the same logical pixels as on screen.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintChart(painter, layoutChart(content_, QSizeF(size), font()));
    return image;
}

QImage ChartView::picture() const { return picture(size(), devicePixelRatioF()); }

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChart(painter, drawing());
}

void ChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only a left-button release inside a group's hit area emits a signal; releases elsewhere are
    // ignored.
    const int group = drawing().groupAt(event->position());
    if (group >= 0)
        emit groupClicked(group);
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(drawing().groupAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace platform

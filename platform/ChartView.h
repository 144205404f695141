#pragma once

#include "platform/ChartPicture.h"

#include <QImage>
#include <QWidget>

namespace platform {

// A chart drawn by the program: it fills the widget at any size, sharp at
// the screen's pixel ratio, and reports the group clicked. The keyboard
// and assistive tools reach the same amounts through the companion table
// that every chart has beside it; the chart itself takes no focus.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);

    void setContent(ChartContent content);
    const ChartContent& content() const { return content_; }
    // The chart as laid out at the widget's current size.
    ChartDrawing drawing() const;
    // The chart drawn at `size` (device-independent pixels) and `pixelRatio`.
    QImage picture(QSize size, qreal pixelRatio) const;
    // The chart at the widget's size and the screen's pixel ratio.
    QImage picture() const;

    QSize minimumSizeHint() const override { return {240, 160}; }
    QSize sizeHint() const override { return {560, 320}; }

signals:
    // A bar (or a month's band) was clicked.
    void groupClicked(int group);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ChartContent content_;
};

} // namespace platform

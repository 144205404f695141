#pragma once

#include "app/ToolbarGeometry.h"

#include <QWidget>

#include <array>

class QFrame;
class QLabel;

namespace app {

// The picture toolbar of the main window (Picture1): nine buttons, each a
// frame with its picture on it, bordered while the pointer is over it,
// pushed in while pressed. A release on a pressed button reports it.
class MainToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MainToolbar(QWidget* parent = nullptr);

    // Shows or hides a button (its frame and its picture).
    void offerButton(int index, bool offered);

    void MoveMouse(int index);
    void ButtonDown(int index);
    void ButtonUp(int index);
    void ClearToolbarHighlight();
    int highlightedButton() const { return highlightedButton_; }
    const ToolbarGeometry& geometry() const { return geometry_; }

signals:
    void buttonReleased(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyGeometry(int index);
    void setBorder(int index, bool shown);

    QLabel* ImgBackground = nullptr;
    std::array<QFrame*, ToolbarGeometry::ButtonCount> CoolBar{};
    std::array<QLabel*, ToolbarGeometry::ButtonCount> CoolBarImageColor{};
    ToolbarGeometry geometry_;
    int highlightedButton_ = -1;
};

} // namespace app

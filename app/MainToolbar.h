#pragma once

#include "app/ToolbarGeometry.h"

#include <QFrame>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;

namespace app {

class MainToolbar;

// The frame of a toolbar button (CoolBar_i): it takes the mouse with its
// picture, and the keyboard: Tab reaches it, Space or Enter press and
// release it as the mouse does. Assistive tools see a button named by its
// tooltip that they can press.
class CoolBarFrame final : public QFrame {
    Q_OBJECT
public:
    CoolBarFrame(MainToolbar& toolbar, int index);
    int index() const { return index_; }
    // Presses and releases the button, as a click does.
    void click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MainToolbar& toolbar_;
    int index_;
};

// The picture toolbar of the main window (Picture1): ten buttons, each a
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
    // Puts a pressed button back at rest without running its command.
    void cancelPress(int index);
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
    std::array<CoolBarFrame*, ToolbarGeometry::AllButtons> CoolBar{};
    std::array<QLabel*, ToolbarGeometry::AllButtons> CoolBarImageColor{};
    ToolbarGeometry geometry_;
    int highlightedButton_ = -1;
};

} // namespace app

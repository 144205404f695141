/*
 * Declares the About dialog, which holds an optional workspace pointer for clearing the toolbar
 * highlight on mouse movement.
 */
#pragma once

#include <QDialog>

namespace platform {
class Workspace;
}

namespace app {

// The About window, run modally.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(platform::Workspace* workspace, QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    platform::Workspace* workspace_;
};

} // namespace app

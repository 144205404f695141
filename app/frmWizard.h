#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace platform {
class Workspace;
}

namespace app {

// The eight-page introduction wizard, run modally.
class frmWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr int PageCount = 8;

    // `workspace`, when given, has its toolbar highlight cleared as the
    // mouse moves over the wizard.
    explicit frmWizard(platform::Workspace* workspace, QWidget* parent = nullptr);

    int currentPage() const { return page_; }

    void Command2_Click(); // next step
    void Command3_Click(); // previous step
    void Command1_Click(); // quit the wizard

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPage(int page);

    platform::Workspace* workspace_;
    int page_ = 0;
    QStackedLayout* pages_ = nullptr;
    QLabel* Label9 = nullptr;
};

} // namespace app

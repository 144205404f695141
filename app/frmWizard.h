#pragma once

#include <QDialog>
#include <QString>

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
    // Copies the installed sample budget into the application directory when
    // it is not there yet, and closes the wizard with it chosen.
    void cmdSample_Click();

    // The sample budget the person chose to open, else empty.
    const QString& chosenSample() const { return chosenSample_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPage(int page);

    platform::Workspace* workspace_;
    int page_ = 0;
    QString chosenSample_;
    QStackedLayout* pages_ = nullptr;
    QLabel* Label9 = nullptr;
};

} // namespace app

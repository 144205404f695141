#pragma once

#include <QWidget>

class QTimer;

namespace app {

class MDIForm1;

// The splash window shown while the program starts.
class Intro : public QWidget {
    Q_OBJECT
public:
    explicit Intro(MDIForm1& main);

    // Places the splash, paints it and runs the start-up work.
    void Load(const QString& budgetFile = {});
    // Shows the splash and the main window; the splash closes at the first
    // tick of its timer.
    void start();

    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MDIForm1& main_;
    QString commandLineBudget_;
    bool closed_ = false;
};

} // namespace app

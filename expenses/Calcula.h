#pragma once

#include "expenses/CalculatorEngine.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;

namespace expenses {

// The pop-up calculator of the entry window. On Enter (or its equal key) it
// writes the result into the amount box, with `separator` as its decimal
// separator, and gives the focus to the save button; Esc and failures leave
// the amount box as it was.
class Calcula : public QDialog {
    Q_OBJECT
public:
    Calcula(QLineEdit& amountBox, QWidget& saveButton, QChar separator, QWidget* parent = nullptr);

    // The same as typing `key` (see CalculatorEngine).
    void pressKey(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* keyLabel(QChar key) const;
    void paintKeys(const QList<QLabel*>& labels, const QColor& colour);
    void handle(CalculatorEngine::Outcome outcome);

    CalculatorEngine engine_;
    QLineEdit& amountBox_;
    QWidget& saveButton_;
    QLabel* display_ = nullptr;
    QLabel* operationLine_ = nullptr;
    QList<QLabel*> digitKeys_;    // Label2_0 .. Label2_10 (the separator)
    QList<QLabel*> operatorKeys_; // Label3_0 .. Label3_3
    QLabel* equalKey_ = nullptr;
};

} // namespace expenses

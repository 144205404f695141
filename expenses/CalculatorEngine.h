#pragma once

#include "budget/Money.h"

#include <QChar>
#include <QString>

namespace expenses {

// Rounds an amount to the cent, halves away from zero, and stores the
// result in `amount`. The amount times 100 must stay within the 32-bit signed
// range; beyond it std::overflow_error is thrown. Binary noise below a
// millionth of a cent is ignored, so a shown 1.015 counts as a half.
double RoundToCents(double& amount);

// The calculator's state machine, driven by the characters typed or clicked:
// digits, ',' or '.' (the separator key, whatever the locale's separator),
// '/', '*', '-', '+', Enter ('\r') and Esc ('\x1b'). It computes left to
// right: + - and * in exact money, / in double precision.
class CalculatorEngine {
public:
    enum class Outcome {
        Continue,  // the key was taken (or ignored); the window stays open
        Cancelled, // Esc
        Accepted,  // Enter: result() holds the amount text
        TooLarge,  // Enter with a result of more than nine characters
        Failed,    // failure() holds the description
    };

    explicit CalculatorEngine(QChar separator);

    Outcome press(QChar key);

    QString display() const { return display_; }
    QString operationLine() const { return operationLine_; }
    QString result() const { return result_; }
    QString failure() const { return failure_; }

    budget::Money accumulator() const { return accumulator_; }
    QString pendingOperator() const { return pendingOperator_; }
    bool accumulatorSet() const { return accumulatorSet_; }
    bool separatorAllowed() const { return separatorAllowed_; }
    bool startNewEntry() const { return startNewEntry_; }
    bool operatorLast() const { return operatorLast_; }

    static constexpr QChar Enter = QChar('\r');
    static constexpr QChar Escape = QChar(0x1b);

private:
    void separatorKey();
    void digitKey(QChar digit);
    void operatorKey(QChar op);
    Outcome enterKey();
    // Accumulator PendingOperator display, written back as display text.
    QString computed() const;
    budget::Money displayValue() const;
    bool isPlaceholder() const { return display_ == QStringLiteral("0") + separator_; }

    QChar separator_;
    QString display_;
    QString operationLine_ = QStringLiteral("0");
    QString result_;
    QString failure_;

    budget::Money accumulator_;
    QString pendingOperator_;
    bool accumulatorSet_ = false;
    bool separatorAllowed_ = true;
    bool startNewEntry_ = false;
    bool operatorLast_ = false;
};

} // namespace expenses

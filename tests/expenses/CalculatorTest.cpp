/*
 * Tests the calculator at two levels. CalculatorEngine is a key-by-key state machine, checked
 * through key sequences and its state flags; RoundToCents rounds half away from zero and throws on
 * overflow. Calcula is the dialog that drives an engine, writes an accepted result into the amount
 * box and then focuses the save button. The run helper maps 'E' to Enter and 'X' to Esc, and stops
 * at the first outcome other than Continue, so any keys after it are never pressed. The dialog
 * tests read the messages shown through ScriptedDialogs.
 */
#include "expenses/Calcula.h"
#include "expenses/CalculatorEngine.h"
#include "support/Fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using expenses::CalculatorEngine;
using Outcome = CalculatorEngine::Outcome;

namespace {

// Presses each key of `keys` ('E' stands for Enter, 'X' for Esc) and gives
// the outcome of the last one.
Outcome run(CalculatorEngine& engine, const char* keys)
{
    // An empty key string presses nothing and returns Continue.
    Outcome outcome = Outcome::Continue;
    for (const char* k = keys; *k; ++k) {
        const QChar key = *k == 'E' ? CalculatorEngine::Enter : *k == 'X' ? CalculatorEngine::Escape : QChar(*k);
        outcome = engine.press(key);
        if (outcome != Outcome::Continue)
            break;
    }
    return outcome;
}

} // namespace

TEST(Calculator, Sequences)
{
    // What `expected` is compared with depends on the outcome: the result for Accepted, the
    // failure text for Failed, and the display otherwise. A null value skips the comparison.
    struct Case {
        const char* keys;
        char separator;
        Outcome outcome;
        const char* expected; // the result, the display (Continue) or the failure
        const char* operationLine = nullptr;
    };
    // From the rows: a second operator completes the pending one, so "12+5+" shows 17 with "12 + 5
    // =". Enter right after an operator then reuses the display, giving 17 + 17 = 34. Results
    // carry two decimals, rounded, so 10/3 gives "3.33".
    const Case cases[] = {
        {"12+5E", '.', Outcome::Accepted, "17.00"},
        {"12+5+", '.', Outcome::Continue, "17", "12 + 5 ="},
        {"12+5+E", '.', Outcome::Accepted, "34.00"},
        {"10/3E", '.', Outcome::Accepted, "3.33"},
        {"10/4+", '.', Outcome::Continue, "2.5"},
        {"5-8E", '.', Outcome::Accepted, "3.00"},
        {"E", '.', Outcome::Accepted, "0.00"},
        {"2.5*1.25+", '.', Outcome::Continue, "3.125"},
        {"2.5*1.25E", '.', Outcome::Accepted, "3.13"}, // the half cent away from zero
        {"2.5*1.3E", '.', Outcome::Accepted, "3.25"},
        // A number holds one separator; one typed first starts it as 0.
        {"1.2.3", '.', Outcome::Continue, "1.23"},
        {".5", '.', Outcome::Continue, "0.5"},
        {"5+.", '.', Outcome::Continue, "0."},
        {"5+.5E", '.', Outcome::Accepted, "5.50"},
        // Changing the operator computes nothing.
        {"5+-", '.', Outcome::Continue, "5", "5 -"},
        {"5+-3E", '.', Outcome::Accepted, "2.00"},
        {"9*/3E", '.', Outcome::Accepted, "3.00"},
        // Either separator key, the locale's separator shown.
        {"12,5+1", ',', Outcome::Continue, "1", "12,5 +"},
        {"12.5+1E", ',', Outcome::Accepted, "13,50"},
        {"10/4+", ',', Outcome::Continue, "2,5"},
        // Failures and refusals.
        {"5/0E", '.', Outcome::Failed, "Division by zero."},
        {"5/0+", '.', Outcome::Failed, "Division by zero."},
        {"999999.99E", '.', Outcome::Accepted, "999999.99"},
        {"1000000E", '.', Outcome::TooLarge, nullptr},
        {"21000000E", '.', Outcome::TooLarge, nullptr},
        {"30000000E", '.', Outcome::Failed, nullptr},
        {"99999999999999*99999999E", '.', Outcome::Failed, "The amount is out of range."},
        // The largest whole part money holds, with more fraction than fits.
        {"922337203685477.9999+1E", '.', Outcome::Failed, "The amount is out of range."},
        {"12X", '.', Outcome::Cancelled, nullptr},
        {"12a#=", '.', Outcome::Continue, "12"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh engine with that case's separator.
        CalculatorEngine engine{QChar(c.separator)};
        const Outcome outcome = run(engine, c.keys);
        EXPECT_EQ(outcome, c.outcome) << c.keys;
        if (!c.expected)
            continue;
        const QString expected = QString::fromUtf8(c.expected);
        switch (c.outcome) {
        case Outcome::Accepted:
            EXPECT_EQ(engine.result(), expected) << c.keys;
            break;
        case Outcome::Failed:
            EXPECT_EQ(engine.failure(), expected) << c.keys;
            break;
        default:
            EXPECT_EQ(engine.display(), expected) << c.keys;
        }
        if (c.operationLine) {
            EXPECT_EQ(engine.operationLine(), QString::fromUtf8(c.operationLine)) << c.keys;
        }
    }
}

TEST(Calculator, StateFlags)
{
    // A new engine shows "0." and still allows the separator.
    CalculatorEngine engine{'.'};
    EXPECT_EQ(engine.display(), "0.");
    EXPECT_TRUE(engine.separatorAllowed());
    // After "12+", the accumulator holds 1200 cents, '+' is pending, and the next digit starts a
    // new entry.
    run(engine, "12+");
    EXPECT_TRUE(engine.accumulatorSet());
    EXPECT_TRUE(engine.operatorLast());
    EXPECT_TRUE(engine.startNewEntry());
    EXPECT_EQ(engine.pendingOperator(), "+");
    EXPECT_EQ(engine.accumulator(), budget::Money::fromCents(1200));
    // Once "3." is typed, the entry's one separator is used, and a further separator key is not
    // allowed.
    run(engine, "3.");
    EXPECT_FALSE(engine.operatorLast());
    EXPECT_FALSE(engine.separatorAllowed());
    EXPECT_EQ(engine.display(), "3.");
}

TEST(Calculator, RoundToCentsHalvesAwayFromZero)
{
    struct Case { double in; double out; };
    // Values such as 1.015, which a double cannot hold exactly, must still round up to the next
    // cent; negative values round away from zero, so -2.345 becomes -2.35.
    for (const Case& c : {Case{3.125, 3.13}, Case{3.135, 3.14}, Case{1.015, 1.02}, Case{0.005, 0.01},
                          Case{0.015, 0.02}, Case{-2.345, -2.35}, Case{3.3333333333, 3.33},
                          Case{21474836.47, 21474836.47}}) {
        // The value is passed as a variable because RoundToCents also rounds it in place, which
        // the second check verifies.
        double value = c.in;
        EXPECT_DOUBLE_EQ(expenses::RoundToCents(value), c.out) << c.in;
        EXPECT_DOUBLE_EQ(value, c.out) << c.in;
    }
    // One cent above the largest accepted value, 21474836.47, RoundToCents throws overflow_error
    // instead of returning.
    double tooLarge = 21474836.48;
    EXPECT_THROW(expenses::RoundToCents(tooLarge), std::overflow_error);
}

class CalculaWindow : public ::testing::Test {
protected:
    // The amount box starts at "1.00" so that failures can be shown to leave it untouched.
    CalculaWindow() { amountBox.setText("1.00"); }

    // Looks a key label up by object name; it returns null when no child has that name.
    QLabel* key(const char* name) { return calculator.findChild<QLabel*>(name); }
    static QColor colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    testing_support::ScriptedDialogs dialogs;
    // The box and the button share a parent, so the parent's focusWidget reveals where the dialog
    // moved the focus.
    QWidget entry;
    QLineEdit amountBox{&entry};
    QPushButton saveButton{&entry};
    expenses::Calcula calculator{amountBox, saveButton, '.'};
};

TEST_F(CalculaWindow, EnterWritesTheAmountAndFocusesTheSaveButton)
{
    ASSERT_EQ(calculator.objectName(), "Calcula");
    calculator.show();
    QTest::keyClicks(&calculator, "12+5");
    // Label1 shows the entry being typed, and Label4 shows the operation line above it.
    EXPECT_EQ(key("Label1")->text(), "5");
    EXPECT_EQ(key("Label4")->text(), "12 +");
    QTest::keyClick(&calculator, Qt::Key_Return);
    EXPECT_EQ(amountBox.text(), "17.00");
    EXPECT_EQ(calculator.result(), QDialog::Accepted);
    EXPECT_EQ(entry.focusWidget(), &saveButton);
}

TEST_F(CalculaWindow, ClicksActAsKeysAndPressedKeysShowDarkRed)
{
    const QColor darkRed(128, 0, 0);
    calculator.show();
    QTest::keyPress(&calculator, '7');
    EXPECT_EQ(colour(key("Label2_7")), darkRed);
    QTest::keyRelease(&calculator, '7');
    EXPECT_EQ(colour(key("Label2_7")), QColor(Qt::black));
    QTest::keyPress(&calculator, '+');
    QTest::keyRelease(&calculator, '+');
    // Unlike a digit, an operator keeps its dark red after release until the next key arrives.
    EXPECT_EQ(colour(key("Label3_3")), darkRed); // an operator stays red until the next key

    // A mouse press on a digit acts like its key: the digit turns dark red and the operator's red
    // clears.
    QTest::mousePress(key("Label2_2"), Qt::LeftButton);
    EXPECT_EQ(colour(key("Label2_2")), darkRed);
    EXPECT_EQ(colour(key("Label3_3")), QColor(Qt::black));
    QTest::mouseRelease(key("Label2_2"), Qt::LeftButton);
    EXPECT_EQ(colour(key("Label2_2")), QColor(Qt::black));
    // These clicks enter 2, the separator and 5 after the earlier "7+", and Label5 then accepts,
    // giving 7 + 2.5 = 9.50.
    QTest::mouseClick(key("Label2_10"), Qt::LeftButton);
    QTest::mouseClick(key("Label2_5"), Qt::LeftButton);
    EXPECT_EQ(key("Label1")->text(), "2.5");
    QTest::mouseClick(key("Label5"), Qt::LeftButton);
    EXPECT_EQ(amountBox.text(), "9.50");
}

TEST_F(CalculaWindow, EscAndFailuresLeaveTheAmountBox)
{
    calculator.show();
    QTest::keyClicks(&calculator, "5/0");
    QTest::keyClick(&calculator, Qt::Key_Return);
    EXPECT_EQ(amountBox.text(), "1.00");
    EXPECT_EQ(calculator.result(), QDialog::Rejected);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "ERROR");
    EXPECT_EQ(dialogs.last()->icon, platform::MessageIcon::Information);
    EXPECT_EQ(dialogs.last()->text, "Division by zero.");

    // Each new dialog on the same box and button starts with a fresh engine.
    expenses::Calcula again(amountBox, saveButton, '.');
    again.show();
    // "2000000" is too large, which is reported as an information message rather than the "ERROR"
    // shown for a failure.
    QTest::keyClicks(&again, "2000000");
    QTest::keyClick(&again, Qt::Key_Enter);
    EXPECT_EQ(dialogs.last()->title, "Information");
    EXPECT_EQ(dialogs.last()->text, "Your amount is too large.");
    EXPECT_EQ(amountBox.text(), "1.00");

    expenses::Calcula third(amountBox, saveButton, '.');
    third.show();
    QTest::keyClicks(&third, "42");
    QTest::keyClick(&third, Qt::Key_Escape);
    EXPECT_EQ(third.result(), QDialog::Rejected);
    EXPECT_EQ(amountBox.text(), "1.00");
}

TEST_F(CalculaWindow, SeparatorKeyShowsTheSeparatorGiven)
{
    expenses::Calcula commaCalculator(amountBox, saveButton, ',');
    EXPECT_EQ(commaCalculator.findChild<QLabel*>("Label2_10")->text(), ",");
    EXPECT_EQ(commaCalculator.findChild<QLabel*>("Label1")->text(), "0,");
    commaCalculator.show();
    // The '.' key still enters the separator, but everything is shown with ',', so 1.5 × 2 is
    // written as "3,00".
    QTest::keyClicks(&commaCalculator, "1.5*2");
    QTest::keyClick(&commaCalculator, Qt::Key_Return);
    EXPECT_EQ(amountBox.text(), "3,00");
}

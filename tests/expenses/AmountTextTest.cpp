/*
 * Tests the cash-register amount entry at two levels. At the text level, applyAmountKey takes the
 * text, caret and selection plus one key, and either refuses the key or returns the new text and
 * caret; isAmountText checks the finished amount format. At the widget level, AmountEdit builds on
 * these, and its tests cover typing, pasting, clipboard shortcuts, Enter reporting and the context
 * menu. The rule table runs each KeyCase through applyAmountKey, while each widget test drives a
 * fresh AmountEdit through QTest events and the system clipboard.
 */
#include "budget/AmountText.h"
#include "platform/AmountEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using budget::AmountField;
using budget::AmountKey;

namespace {

// One row of the rule table: the field before the key (text, caret, selection start and length),
// the key, the decimal separator, and the expected text and caret.
struct KeyCase {
    const char* before;
    int cursor;
    int selectionStart;
    int selectionLength;
    AmountKey key;
    char separator;
    const char* after; // nullptr: the key is refused
    int cursorAfter;
};

// Wraps a plain character as a typed key, which keeps the table rows short.
AmountKey digit(char c) { return AmountKey::typed(QChar(c)); }

} // namespace

TEST(AmountText, CashRegisterRule)
{
    const AmountKey bs = AmountKey::backspace();
    const AmountKey del = AmountKey::del();
    // Read from the rows: a digit shifts in from the right whatever the caret position ("0.12"
    // plus '3' gives "1.23"), and the caret always ends at 0. With the first two characters of
    // "999999.99" selected, '1' replaces them, giving "19999.99" with the caret at 1.
    const KeyCase cases[] = {
        // Digits enter at the right; the caret goes to the start.
        {"", 0, 0, 0, digit('1'), '.', "0.01", 0},
        {"0.01", 4, 0, 0, digit('2'), '.', "0.12", 0},
        {"0.12", 2, 0, 0, digit('3'), '.', "1.23", 0},
        {"1.23", 0, 0, 0, digit('4'), '.', "12.34", 0},
        {"12.34", 5, 0, 0, digit('5'), '.', "123.45", 0},
        {"0.00", 4, 0, 0, digit('0'), '.', "0.00", 0},
        {"99999.99", 8, 0, 0, digit('9'), '.', "999999.99", 0},
        // The full box refuses a digit, unless part of it is selected.
        {"999999.99", 9, 0, 0, digit('1'), '.', nullptr, 0},
        {"999999.99", 9, 0, 2, digit('1'), '.', "19999.99", 1},
        // Backspace and Delete drop the last digit.
        {"123.45", 6, 0, 0, bs, '.', "12.34", 0},
        {"12.34", 5, 0, 0, bs, '.', "1.23", 0},
        {"1.23", 4, 0, 0, bs, '.', "0.12", 0},
        {"0.12", 4, 0, 0, bs, '.', "0.01", 0},
        {"0.01", 4, 0, 0, bs, '.', "0.00", 0},
        {"0.00", 4, 0, 0, bs, '.', "0.00", 0},
        {"999999.99", 2, 0, 0, del, '.', "99999.99", 0},
        {"1.23", 0, 0, 0, del, '.', "0.12", 0},
        // Outside the rule's lengths Backspace is ordinary and Delete does nothing.
        {"12", 2, 0, 0, bs, '.', "1", 1},
        {"12", 2, 0, 0, del, '.', nullptr, 0},
        {"", 0, 0, 0, bs, '.', nullptr, 0},
        {"", 0, 0, 0, del, '.', nullptr, 0},
        // Every other character is discarded.
        {"1.23", 4, 0, 0, AmountKey::typed('a'), '.', nullptr, 0},
        {"1.23", 4, 0, 0, AmountKey::typed('.'), '.', nullptr, 0},
        {"1.23", 4, 0, 0, AmountKey::typed('-'), '.', nullptr, 0},
        {"1.23", 4, 0, 0, AmountKey::typed(' '), '.', nullptr, 0},
        {"1.23", 4, 0, 0, AmountKey::typed(QChar(0x16)), '.', nullptr, 0},
        {"", 0, 0, 0, AmountKey::typed(QChar(0x0663)), '.', nullptr, 0}, // an Arabic-Indic three
        // A comma separator.
        {"", 0, 0, 0, digit('1'), ',', "0,01", 0},
        {"0,01", 4, 0, 0, digit('2'), ',', "0,12", 0},
        {"0,12", 4, 0, 0, digit('3'), ',', "1,23", 0},
        {"1,23", 4, 0, 0, bs, ',', "0,12", 0},
        {"1,23", 4, 0, 0, AmountKey::typed(','), ',', nullptr, 0},
    };
    for (const KeyCase& c : cases) {
        const AmountField before{QString::fromUtf8(c.before), c.cursor, c.selectionStart, c.selectionLength};
        const std::optional<AmountField> after = budget::applyAmountKey(before, c.key, QChar(c.separator));
        // The label prints the text, the key kind as a number and the character in hex, so a
        // failing row can be identified.
        const QString label = QStringLiteral("%1 key %2 '%3'")
                                  .arg(before.text)
                                  .arg(int(c.key.kind))
                                  .arg(c.key.character.unicode(), 0, 16);
        // A null expectation means the key is refused: no value may come back, and the cursorAfter
        // column is ignored.
        if (!c.after) {
            EXPECT_FALSE(after.has_value()) << label.toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, so the dereferences below never touch an empty optional. As a
        // side effect, a failure here ends the whole test and skips the remaining rows.
        ASSERT_TRUE(after.has_value()) << label.toStdString();
        EXPECT_EQ(after->text, QString::fromUtf8(c.after)) << label.toStdString();
        EXPECT_EQ(after->cursor, c.cursorAfter) << label.toStdString();
    }
}

TEST(AmountText, AmountForm)
{
    // A valid amount has one to six whole digits, the given separator and exactly two decimals,
    // with no sign or other characters; "1234567.89" fails on its seven whole digits.
    for (const char* good : {"0.00", "123456.78", "1.05"})
        EXPECT_TRUE(budget::isAmountText(good, '.')) << good;
    for (const char* bad : {"", "1.2", "1234567.89", "12,34", "a1.23", "1.2a", "-1.23", "12.345"})
        EXPECT_FALSE(budget::isAmountText(bad, '.')) << bad;
    // The same text that fails with '.' passes with ',', so the separator comes from the caller.
    EXPECT_TRUE(budget::isAmountText("12,34", ','));
}

class AmountEditTest : public ::testing::Test {
protected:
    platform::AmountEdit box;
};

TEST_F(AmountEditTest, TypedKeysFollowTheRule)
{
    // Nine is the length of the largest amount, "999999.99": six whole digits, the separator and
    // two decimals.
    EXPECT_EQ(box.maxLength(), 9);
    // The five digits pass through "0.01", "0.12", "1.23" and "12.34" before reaching "123.45".
    QTest::keyClicks(&box, "12345");
    EXPECT_EQ(box.text(), "123.45");
    EXPECT_EQ(box.cursorPosition(), 0);
    QTest::keyClicks(&box, "a.- ");
    EXPECT_EQ(box.text(), "123.45");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "12.34");
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.text(), "1.23");
    // A keypad digit counts as a digit, so "1.23" becomes "12.33".
    QTest::keyClick(&box, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(box.text(), "12.33");
}

TEST_F(AmountEditTest, FullBoxTakesADigitOnlyOverASelection)
{
    // The box holds its maximum of nine characters, with the caret at the end.
    box.setText("999999.99");
    box.setCursorPosition(9);
    QTest::keyClick(&box, '1');
    EXPECT_EQ(box.text(), "999999.99");
    box.setSelection(0, 2);
    QTest::keyClick(&box, '1');
    EXPECT_EQ(box.text(), "19999.99");
}

TEST_F(AmountEditTest, CommaSeparator)
{
    EXPECT_EQ(box.decimalSeparator(), QChar('.'));
    box.setDecimalSeparator(',');
    QTest::keyClicks(&box, "123");
    EXPECT_EQ(box.text(), "1,23");
    // The comma is the separator here, yet typing it is refused like any other non-digit.
    QTest::keyClick(&box, ',');
    EXPECT_EQ(box.text(), "1,23");

    // A paste is checked against the same separator.
    QApplication::clipboard()->setText("77.77");
    // "77.77" does not fit the comma form, so the paste leaves "1,23" unchanged.
    box.selectAll();
    box.paste();
    EXPECT_EQ(box.text(), "1,23");
    QApplication::clipboard()->setText("77,77");
    box.selectAll();
    box.paste();
    EXPECT_EQ(box.text(), "77,77");
}

TEST_F(AmountEditTest, ClipboardShortcutsDoNothingAndBadPastesAreRefused)
{
    box.setText("1.23");
    QApplication::clipboard()->setText("77.77");
    box.selectAll();
    // Ctrl+V, Shift+Insert and Ctrl+X all leave the selected text unchanged. By contrast, paste()
    // below does replace it, so only the shortcuts are blocked.
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "1.23");

    // Pasting from the context menu goes through the same door as paste().
    QApplication::clipboard()->setText("abc");
    box.selectAll();
    box.paste();
    EXPECT_EQ(box.text(), "1.23");
    QApplication::clipboard()->setText("5");
    // Pasting a lone "5" at the caret is refused: a paste is taken only when the resulting text is
    // in amount form.
    box.setCursorPosition(4);
    box.paste();
    EXPECT_EQ(box.text(), "1.23");
    QApplication::clipboard()->setText("77.77");
    box.selectAll();
    box.paste();
    EXPECT_EQ(box.text(), "77.77");
}

TEST_F(AmountEditTest, EnterIsReportedNotTyped)
{
    // Return must fire both signals, once each, without entering any character into the text.
    QSignalSpy pressed(&box, &platform::AmountEdit::enterPressed);
    QSignalSpy released(&box, &platform::AmountEdit::enterReleased);
    box.setText("1.23");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(box.text(), "1.23");
}

TEST_F(AmountEditTest, OnlyAnEnterPressedAndReleasedHereIsReported)
{
    QSignalSpy released(&box, &platform::AmountEdit::enterReleased);
    // Sends a Return key event straight to the box, bypassing focus routing, with the given
    // auto-repeat flag.
    const auto send = [this](QEvent::Type type, bool autoRepeat = false) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
        QApplication::sendEvent(&box, &key);
    };
    // The cases run in order on the same box, so each one starts from whatever state the previous
    // case left behind.
    struct Case {
        const char* what;
        std::function<void()> keys;
        int reported;
    } cases[] = {
        {"pressed and released here", [&] { send(QEvent::KeyPress); send(QEvent::KeyRelease); }, 1},
        {"pressed elsewhere, released here", [&] { send(QEvent::KeyRelease); }, 0},
        {"held down: auto-repeat, then the release",
         [&] {
             // The repeated release and press pairs between the first press and the final release
             // must not count; only the final, non-repeated release is reported.
             send(QEvent::KeyPress);
             for (int i = 0; i < 3; ++i) {
                 send(QEvent::KeyRelease, true);
                 send(QEvent::KeyPress, true);
             }
             send(QEvent::KeyRelease);
         },
         1},
        {"auto-repeat arriving from a key held elsewhere",
         [&] {
             // An auto-repeated press with no initial ordinary press does not arm the release.
             send(QEvent::KeyPress, true);
             send(QEvent::KeyRelease, true);
             send(QEvent::KeyRelease);
         },
         0},
        {"the focus left between press and release",
         [&] {
             send(QEvent::KeyPress);
             // Losing focus between the press and the release disarms the pending press, so the
             // later release reports nothing.
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(&box, &out);
             send(QEvent::KeyRelease);
         },
         0},
        {"a second release", [&] { send(QEvent::KeyRelease); }, 0},
    };
    for (const Case& c : cases) {
        // The spy is cleared before each case, so the count covers that case alone.
        released.clear();
        c.keys();
        EXPECT_EQ(released.count(), c.reported) << c.what;
    }
}

TEST_F(AmountEditTest, TheContextMenuNeverLeavesTheBoxEmpty)
{
    // A comma separator makes the expected "0,00" show which separator the reset uses.
    box.setDecimalSeparator(',');
    for (const char* name : {"Cut", "Delete"}) {
        box.setText("12,34");
        box.selectAll();
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QAction* action = nullptr;
        // Entries are matched by the start of their text with '&' accelerator marks removed; when
        // several match, the last one is used.
        for (QAction* entry : menu->actions())
            if (QString(entry->text()).remove(QChar('&')).startsWith(QString::fromLatin1(name)))
                action = entry;
        ASSERT_NE(action, nullptr) << name;
        // Triggering Cut or Delete on the whole text resets the box to zero with the caret at 0,
        // instead of leaving it empty.
        action->trigger();
        EXPECT_EQ(box.text(), "0,00") << name;
        EXPECT_EQ(box.cursorPosition(), 0) << name;
    }
    // Typing goes on from there.
    QTest::keyClicks(&box, "5");
    EXPECT_EQ(box.text(), "0,05");
}

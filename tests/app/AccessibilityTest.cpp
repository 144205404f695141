// What keyboards and assistive tools reach: accessible names from labels and
// tooltips, and toolbar buttons that can be pressed without a mouse.

#include "AppFixtures.h"

#include "app/MainMenus.h"
#include "app/MainToolbar.h"
#include "platform/NamedControls.h"
#include "expenses/Install.h"
#include "search/Install.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;

namespace {

// A missing interface records a test failure but still returns null, so callers check the result
// before using it. A null widget is reported as "no widget".
QAccessibleInterface* accessible(QWidget* widget)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(found, nullptr) << (widget ? widget->objectName().toStdString() : "no widget");
    return found;
}

// Removes "&&" pairs, so a literal ampersand written doubled is not taken for a shortcut marker in
// the last check.
QString withoutDoubledMarkers(QString text) { return text.replace(QStringLiteral("&&"), QString()); }

// Returns an empty name when no interface is found, so the comparison fails instead of crashing.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* found = accessible(widget);
    return found ? found->text(QAccessible::Name) : QString();
}

} // namespace

TEST(Accessibility, TheEntryWindowsInputsAreNamedByTheirLabelsAndItsButtonsByTheirTooltips)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("b.bgd"));
    auto main = env.makeMainWindow();
    main->show();
    ASSERT_TRUE(main->openBudgetFile(path));
    QWidget* form = main->findWindow(expenses::EntryWindow);
    ASSERT_NE(form, nullptr);
    // Looks a control up by object name among all the entry window's descendants. A missing one
    // gives null, which accessibleName reports.
    const auto named = [&](const char* name) { return form->findChild<QWidget*>(QString::fromLatin1(name)); };

    const struct {
        const char* input;
        const char* name;
    } inputs[] = {
        {"List1", "Expense category"},
        {"MaskAchat", "Purchase date / date type"},
        {"ComboMode", "Payment mode"},
        {"TxtMontant", "Amount"},
        {"Combo1", "Store name"},
        {"Combo3", "All stores name list"},
        {"Combo2", "City name"},
        {"Combo4", "All cities name list"},
        {"Text2", "Description"},
    };
    for (const auto& input : inputs)
        EXPECT_EQ(accessibleName(named(input.input)), QString::fromUtf8(input.name)) << input.input;

    // A list's choice is its value, not its name.
    QAccessibleInterface* date = accessible(named("MaskAchat"));
    ASSERT_NE(date, nullptr);
    // The date combo's value is the fixed day of AppEnvironment's clock, 2026-03-15.
    EXPECT_EQ(date->text(QAccessible::Value), "2026-03-15");
    EXPECT_EQ(date->role(), QAccessible::ComboBox);

    // Picture buttons: the tooltip is the name.
    int buttons = 0;
    // Every button of the window is checked: it shows a picture only, and has a tooltip that is
    // also its accessible name.
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        ++buttons;
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(accessibleName(button), button->toolTip());
    }
    // There must be exactly nine such buttons, so an added button or a lost one fails here.
    EXPECT_EQ(buttons, 9);
}

TEST(Accessibility, TheToolbarsButtonsArePressedByKeyboardAndAssistiveTools)
{
    AppEnvironment env;
    auto main = env.makeMainWindow();
    QStringList ran;
    // Each toolbar command is replaced by a recorder that appends the command's name to ran, so
    // every press can be traced to exactly one command.
    for (const app::ToolbarButton& button : app::toolbarButtons())
        main->addCommand(QString::fromLatin1(button.command),
                         [&ran, entry = button.command](platform::Workspace&) { ran << QString::fromLatin1(entry); });
    for (int index = 0; index < app::ToolbarGeometry::ButtonCount; ++index)
        main->toolbar().offerButton(index, true);
    main->show();
    // Focus and Tab only move inside an active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const auto frame = [&](int index) {
        return main->findChild<QFrame*>(QStringLiteral("CoolBar_%1").arg(index));
    };

    for (int index = 0; index < app::ToolbarGeometry::ButtonCount; ++index) {
        SCOPED_TRACE(index);
        const QString command = QString::fromLatin1(app::toolbarButtons().at(index).command);
        QAccessibleInterface* button = accessible(frame(index));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromLatin1(app::toolbarButtons().at(index).tooltip));
        EXPECT_TRUE(button->state().focusable);
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        ran.clear();
        // The press action must run only this button's command and leave the button at rest, not
        // pressed.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(ran, QStringList{command});
        EXPECT_TRUE(main->toolbar().geometry().isAtRest(index));
    }

    // Tab walks the buttons from left to right.
    frame(0)->setFocus();
    QStringList walked;
    // One Tab is sent per button. indexAt maps each position to the button index placed there, so
    // the left-to-right order need not follow index order.
    for (int position = 0; position < app::ToolbarGeometry::ButtonCount; ++position) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList leftToRight;
    for (int position = 0; position < app::ToolbarGeometry::ButtonCount; ++position)
        leftToRight << QStringLiteral("CoolBar_%1").arg(app::ToolbarGeometry::indexAt(position));
    EXPECT_EQ(walked, leftToRight);

    // Space and Enter press on the key's press and run the command on its
    // release, as the mouse does; auto-repeat adds nothing, and a release
    // of a key pressed elsewhere does nothing.
    QFrame* help = frame(7);
    help->setFocus();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        ran.clear();
        // The key press only puts button 7 in the pressed state; nothing runs yet.
        QTest::keyPress(help, key);
        EXPECT_TRUE(main->toolbar().geometry().isPressed(7));
        EXPECT_TRUE(ran.isEmpty());
        // An auto-repeat press is followed by two releases. Only the first release may run the
        // command, so ran ends with one entry, button 7's command.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(help, &repeat);
        QTest::keyRelease(help, key);
        QTest::keyRelease(help, key);
        EXPECT_EQ(ran, QStringList{"Auteur"});
        EXPECT_TRUE(main->toolbar().geometry().isAtRest(7));
    }

    // The focus leaving a pressed button puts it back without its command.
    ran.clear();
    // A button left pressed loses the focus, and it must return to rest without running anything.
    QTest::keyPress(help, Qt::Key_Space);
    frame(0)->setFocus();
    EXPECT_TRUE(main->toolbar().geometry().isAtRest(7));
    EXPECT_TRUE(ran.isEmpty());
}

// Captions with a shortcut letter ("&Category :") name their controls as they
// read, without the marker.
TEST(Accessibility, NamesCarryNoShortcutMarkers)
{
    EXPECT_EQ(platform::withoutShortcutMarkers(QStringLiteral("C&ity :")), "City :");
    // A doubled marker leaves one literal ampersand, while a single marker is dropped and its
    // letter kept.
    EXPECT_EQ(platform::withoutShortcutMarkers(QStringLiteral("Bread && &butter")), "Bread & butter");

    AppEnvironment env;
    const QString path = env.makeBudget(env.file("b.bgd"));
    auto main = env.makeMainWindow();
    main->show();
    ASSERT_TRUE(main->openBudgetFile(path));
    // Opens the search window through its menu item, so its controls exist before their names are
    // read.
    app_testing::trigger(*main, "AfficherCon");
    QWidget* search = main->findWindow(search::SearchWindow);
    ASSERT_NE(search, nullptr);
    const struct {
        const char* input;
        const char* name;
    } inputs[] = {
        {"List1", "Category"}, {"List2", "Payment mode"}, {"Text3", "Description"}, {"Text4", "Store"}, {"Text5", "City"},
    };
    for (const auto& input : inputs)
        EXPECT_EQ(accessibleName(search->findChild<QWidget*>(QString::fromLatin1(input.input))),
                  QString::fromLatin1(input.name))
            << input.input;
    // Both windows are shown so that every child control exists. After doubled markers are
    // removed, no accessible name may keep a '&'.
    for (const platform::WindowId& id : {search::SearchWindow, expenses::EntryWindow}) {
        main->showWindow(id);
        for (QWidget* control : main->findWindow(id)->findChildren<QWidget*>())
            EXPECT_FALSE(withoutDoubledMarkers(control->accessibleName()).contains(QLatin1Char('&')))
                << control->objectName().toStdString() << ": " << control->accessibleName().toStdString();
    }
}

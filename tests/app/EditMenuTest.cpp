// The Edit menu: undo and redo of the open budget's commands, with
// captions that name the step, through the menu and its shortcuts.
#include "AppFixtures.h"

#include "budget/Connection.h"
#include "budget/Modes.h"
#include "budget/UndoJournal.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Gives the caption of the menu item with the given object name: Annuler for the undo item,
// Refaire for the redo item.
QString caption(const app::MDIForm1& main, const char* name) { return main.menuItem(QString::fromLatin1(name))->text(); }

QString statusLine(const app::MDIForm1& main)
{
    return main.findChild<QWidget*>(QStringLiteral("Status1"))->findChild<QLabel*>(QStringLiteral("Label1"))->text();
}

// Counts the payment modes, the rows that each addMode adds and each undo removes.
int modes(const budget::Database& db)
{
    budget::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM Mode"));
    count.next();
    return int(count.integer(0));
}

} // namespace

TEST(EditMenu, CaptionsNameTheStepsAndTheMenuUndoesAndRedoesThem)
{
    AppEnvironment env;
    // A new budget has nothing in its journal, so the undo caption is the bare "Undo" and both
    // items are disabled.
    auto main = openInMainWindow(env, QStringLiteral("home.bgd"), {});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(caption(*main, "Annuler"), "Undo");
    EXPECT_FALSE(menuEnabled(*main, "Annuler"));
    EXPECT_FALSE(menuEnabled(*main, "Refaire"));

    budget::addMode(env.session.db, QStringLiteral("Bed & breakfast"));
    EXPECT_EQ(caption(*main, "Annuler"), "Undo addition of the payment mode Bed && breakfast");
    EXPECT_TRUE(menuEnabled(*main, "Annuler"));

    trigger(*main, "Annuler");
    EXPECT_EQ(modes(env.session.db), 0);
    EXPECT_EQ(statusLine(*main), "Undone: addition of the payment mode Bed & breakfast");
    EXPECT_EQ(caption(*main, "Annuler"), "Undo");
    EXPECT_FALSE(menuEnabled(*main, "Annuler"));
    EXPECT_EQ(caption(*main, "Refaire"), "Redo addition of the payment mode Bed && breakfast");

    trigger(*main, "Refaire");
    EXPECT_EQ(modes(env.session.db), 1);
    EXPECT_EQ(statusLine(*main), "Redone: addition of the payment mode Bed & breakfast");
    // A while later the totals are back on the line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine(*main).startsWith(QStringLiteral("Yearly expenses")); }, 7000))
        << statusLine(*main).toStdString();
    EXPECT_EQ(caption(*main, "Refaire"), "Redo");
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty()) << env.dialogs.messageTexts().join('\n').toStdString();
}

TEST(EditMenu, ShortcutsUndoAndRedo)
{
    AppEnvironment env;
    auto main = openInMainWindow(env, QStringLiteral("home.bgd"), {});
    ASSERT_NE(main, nullptr);
    budget::addMode(env.session.db, QStringLiteral("Visa"));
    budget::addMode(env.session.db, QStringLiteral("Cash"));

    // The two Ctrl+Z undo Cash and then Visa. Ctrl+Y redoes Visa, leaving one mode, so the redo
    // caption names Cash. Ctrl+Shift+Z then redoes Cash, and nothing is left to redo.
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(modes(env.session.db), 0);
    QTest::keyClick(main.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(modes(env.session.db), 1);
    EXPECT_EQ(caption(*main, "Refaire"), "Redo addition of the payment mode Cash");
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(modes(env.session.db), 2);
    EXPECT_FALSE(menuEnabled(*main, "Refaire"));
}

TEST(EditMenu, ARefusedUndoSaysWhatDiffersAndKeepsTheStep)
{
    AppEnvironment env;
    auto main = openInMainWindow(env, QStringLiteral("home.bgd"), {});
    ASSERT_NE(main, nullptr);
    budget::addMode(env.session.db, QStringLiteral("Visa"));
    // Another program changes the row since.
    budget::openConnection(env.session.budgetPath, budget::FileAccess::ReadWrite)
        .exec(QStringLiteral("UPDATE Mode SET Mode = 'VISA'"));

    trigger(*main, "Annuler");
    // The refused undo shows exactly one message. The mode stays, and the step stays in the undo
    // caption.
    ASSERT_EQ(env.dialogs.messageTexts().size(), 1);
    const QString message = env.dialogs.messageTexts().join('\n');
    EXPECT_TRUE(message.contains("the payment mode Visa has been changed or erased since")) << message.toStdString();
    EXPECT_EQ(modes(env.session.db), 1);
    EXPECT_EQ(caption(*main, "Annuler"), "Undo addition of the payment mode Visa");
}

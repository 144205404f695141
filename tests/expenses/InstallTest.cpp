/*
 * Tests that expenses::install registers the entry and calendar windows, their menu entries and
 * their commands on a FakeWorkspace, and that those commands act only while the entry window
 * exists. The fixture builds the workspace on BudgetTest's session, installs into it and shows its
 * area before any test body runs. Each test drives commands through workspace.runCommand, then
 * checks the requests the workspace recorded, the rows in the session database and the widgets
 * found by object name.
 */
#include "ExpenseFixtures.h"

#include "expenses/Form2.h"
#include "expenses/Install.h"
#include "platform/AmountEdit.h"
#include "support/FakeWorkspace.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <optional>


namespace {

// The commands that act on the entry window. The last test runs every one of them with no window
// open, and the first test adds AfficherDep to them to get the full registered set.
const QStringList EntryWindowCommands{"AjouterCategorie", "EffacerCategorie", "AjouterMode",
                                      "EffacerMode",      "Sauvegarder",      "Calendrier1"};

} // namespace

class InstallTest : public BudgetTest {
protected:
    InstallTest()
    {
        // The member workspace is already built here, because members are initialised before the
        // constructor body runs.
        expenses::install(workspace, session);
        workspace.area.show();
    }

    expenses::Form2* entryWindow() const
    {
        // Null before the window is first built, after it was closed and deleted, and whenever the
        // found window is not a Form2.
        return qobject_cast<expenses::Form2*>(workspace.findWindow(expenses::EntryWindow));
    }

    // The table name is pasted into the SQL in double quotes rather than bound, so names with
    // spaces and accents such as "Type de dépenses" still work.
    int rows(const char* table) { return count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)); }

    // Shares the fixture's session, so the commands and the tests' own queries see one database.
    testing_support::FakeWorkspace workspace{session};
};

TEST_F(InstallTest, RegistersTheWindowsTheirEntriesAndTheCommands)
{
    EXPECT_TRUE(workspace.factories.contains(expenses::EntryWindow));
    EXPECT_TRUE(workspace.factories.contains(expenses::CalendarWindow));
    EXPECT_EQ(workspace.activeEntries[expenses::EntryWindow],
              (QStringList{"Calendrier1", "Categories", "ModePaiement", "Sauvegarder"}));
    EXPECT_TRUE(workspace.activeEntries[expenses::CalendarWindow].isEmpty());

    QStringList registered;
    // Only the entry names are kept. Both lists are sorted before comparing, so the order in which
    // the commands were registered does not matter.
    for (const auto& [entry, command] : workspace.commands)
        registered << entry;
    QStringList expected = EntryWindowCommands;
    expected << "AfficherDep";
    registered.sort();
    expected.sort();
    EXPECT_EQ(registered, expected);
}

TEST_F(InstallTest, AfficherDepShowsTheEntryWindowInPlaceOfTheResults)
{
    // The factory notes the cursor the window is built under.
    const platform::WindowFactory build = workspace.factories.at(expenses::EntryWindow);
    // Stays empty if the factory never runs under an override cursor, which makes the last check
    // fail.
    std::optional<Qt::CursorShape> cursorWhileBuilding;
    // Delegates to the copy of the registered factory taken above, so the real window is still
    // built.
    workspace.factories[expenses::EntryWindow] = [&](platform::Workspace& w) {
        if (const QCursor* cursor = QApplication::overrideCursor())
            cursorWhileBuilding = cursor->shape();
        return build(w);
    };

    struct Case { bool stale; const char* searchRequest; };
    // With fresh search lists the Search window is hidden; with stale ones the lists are refreshed
    // instead. In both cases Results is closed and then the entry window is shown, in that order.
    for (const Case& c : {Case{false, "hideWindow:Search"}, Case{true, "refreshSearchLists"}}) {
        workspace.searchListsStale = c.stale;
        workspace.requests.clear();
        ASSERT_TRUE(workspace.runCommand("AfficherDep"));
        EXPECT_EQ(workspace.requests.mid(0, 3),
                  (QStringList{c.searchRequest, "closeWindow:Results", "showWindow:ExpenseEntry"}))
            << c.stale;
        // The request of the other case must not appear anywhere, not merely outside the first
        // three requests.
        EXPECT_FALSE(workspace.requests.contains(c.stale ? "hideWindow:Search" : "refreshSearchLists")) << c.stale;
        ASSERT_NE(entryWindow(), nullptr);
        EXPECT_TRUE(entryWindow()->isVisible());
        // The wait cursor is taken off again once the command returns.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.stale;
    }
    EXPECT_EQ(cursorWhileBuilding, Qt::WaitCursor);
}

TEST_F(InstallTest, EntryCommandsActOnTheEntryWindow)
{
    addCategory("Food");
    addMode("Cash");
    workspace.runCommand("AfficherDep");
    expenses::Form2* form = entryWindow();
    ASSERT_NE(form, nullptr);

    // The stored Montant of 125000 implies the keys read as 12.50. That is the same
    // ten-thousandths scale as "12.34" becoming 123400 in the saving tests.
    QTest::keyClicks(form->findChild<platform::AmountEdit*>("TxtMontant"), "1250");
    ASSERT_TRUE(workspace.runCommand("Sauvegarder"));
    EXPECT_EQ(value("SELECT \"Catégorie\" || '|' || Montant || '|' || ModePaiement FROM \"Dépenses\""),
              "Food|125000|Cash");
    // A successful save resets the amount to 0.00.
    EXPECT_EQ(form->findChild<platform::AmountEdit*>("TxtMontant")->text(), "0.00");

    // Replies queued for the dialogs the next commands open, used in order.
    dialogs.promptAnswers = {"Gifts", "Card"};
    dialogs.answers = {platform::Answer::Yes, platform::Answer::Yes};
    workspace.runCommand("AjouterCategorie");
    workspace.runCommand("AjouterMode");
    EXPECT_EQ(rows("Type de dépenses"), 2);
    EXPECT_EQ(rows("Mode"), 2);
    // The added category becomes List1's current item. That is why EffacerCategorie below removes
    // Gifts and leaves Food.
    EXPECT_EQ(form->findChild<QListWidget*>("List1")->currentItem()->text(), "Gifts");
    workspace.runCommand("EffacerMode");
    workspace.runCommand("EffacerCategorie");
    EXPECT_EQ(value("SELECT \"Type dépenses\" FROM \"Type de dépenses\""), "Food");
    EXPECT_EQ(value("SELECT Mode FROM Mode"), "Cash");

    workspace.runCommand("Calendrier1");
    ASSERT_NE(workspace.findWindow(expenses::CalendarWindow), nullptr);
    EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow)->objectName(), "Calendrier");
    // The entry window is registered as the calendar's client.
    EXPECT_EQ(workspace.calendarClient, static_cast<platform::CalendarClient*>(entryWindow()));
}

TEST_F(InstallTest, EntryCommandsWithoutTheWindowDoNothing)
{
    addCategory("Food");
    addMode("Cash");
    dialogs.promptAnswers = {"Gifts", "Card"};
    dialogs.answers = {platform::Answer::Yes, platform::Answer::Yes};

    // Before the window is first opened, then once it was closed (and destroyed).
    for (const char* when : {"never opened", "closed"}) {
        // The first pass runs before the window has ever been built. The end of each pass opens
        // and closes the window, so the second pass runs after it was destroyed.
        workspace.requests.clear();
        for (const QString& entry : EntryWindowCommands)
            EXPECT_TRUE(workspace.runCommand(entry)) << entry.toStdString() << ", " << when;
        EXPECT_TRUE(workspace.requests.isEmpty()) << workspace.requests.join(' ').toStdString() << ", " << when;
        EXPECT_TRUE(dialogs.shown.empty()) << when;
        EXPECT_EQ(entryWindow(), nullptr) << when;
        EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow), nullptr) << when;
        // One row each, from the setup above: none of the queued prompt answers was used.
        EXPECT_EQ(rows("Type de dépenses"), 1) << when;
        EXPECT_EQ(rows("Mode"), 1) << when;

        workspace.runCommand("AfficherDep");
        QPointer<QWidget> window = entryWindow();
        workspace.closeWindow(expenses::EntryWindow);
        // Closing only schedules deletion. Flushing DeferredDelete events destroys the window now,
        // so the QPointer goes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull());
    }
    // Sauvegarder stored nothing in either pass.
    EXPECT_EQ(rows("Dépenses"), 0);
}

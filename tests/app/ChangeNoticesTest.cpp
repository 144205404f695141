// The views of the budget in the real main window follow its change notices:
// each committed command reaches the status line, the search lists and the
// follow-up, which react as their rules say, and no writer calls them; a
// command rolled back reaches none of them.
#include "AppFixtures.h"

#include "app/BudgetCommands.h"
#include "budget/Expenses.h"
#include "budget/ExpenseSearch.h"
#include "budget/Import.h"
#include "budget/Totals.h"
#include "expenses/ExpenseSaving.h"
#include "income/IncomeLogic.h"
#include "planning/Install.h"
#include "planning/PlanningLogic.h"
#include "search/Form1.h"
#include "search/Install.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// The three views a command's notice can reach. For each flag, the test picks the view's fresh
// value when it is set and its earlier value when it is not.
struct Reached {
    bool statusLine;
    bool searchLists;
    bool followUp;
};

// One row of the table below. The name goes to SCOPED_TRACE. The run is given the session and the
// environment's app directory, which only the import uses. The reached flags say which views must
// react.
struct Command {
    const char* name;
    std::function<void(platform::Session&, const QString& directory)> run;
    Reached reached;
};

// Gives the text of Label1 inside the Status1 frame, or an empty string when no Status1 frame is
// found.
QString statusText(const app::MDIForm1& main)
{
    const auto* strip = main.findChild<QFrame*>(QStringLiteral("Status1"));
    return strip ? strip->findChild<QLabel*>(QStringLiteral("Label1"))->text() : QString();
}

// Gives the text of each row of the search window's List1, in row order, so a test can ask whether
// a category is listed.
QStringList listed(QWidget* search)
{
    QStringList names;
    const auto* list = search->findChild<QListWidget*>(QStringLiteral("List1"));
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

// Gives the smallest rowid in Dépenses, which is the expense the erasing commands delete.
qint64 firstExpense(const budget::Database& db)
{
    budget::Statement first = db.prepare(QStringLiteral("SELECT min(rowid) FROM \"Dépenses\""));
    first.next();
    return first.integer(0);
}

// Each command runs on its own fresh environment. The last two end without a commit, so all their
// flags are false.
const Command Commands[] = {
    {"a save",
     [](platform::Session& s, const QString&) {
         // Saves a 12.50 Food expense through the session's decimal separator. Food is one of the
         // categories the test seeds.
         expenses::storeExpense(s.db, {"Food", "2026-03-14", "YYYY-MM-DD", "Cash", "12.50", {}, {}, {}},
                                s.decimalSeparator, std::nullopt);
     },
     {true, true, true}},
    {"an erasing", [](platform::Session& s, const QString&) { budget::deleteExpense(s.db, firstExpense(s.db)); },
     {true, true, true}},
    {"a rename",
     [](platform::Session& s, const QString&) {
         // Food exists in the seeded budget, so the rename has a row to change.
         budget::renameCategory(s.db, QStringLiteral("Food"), QStringLiteral("Meals"));
     },
     {true, true, true}},
    {"an import",
     [](platform::Session& s, const QString& directory) {
         // Builds a second budget file in the app directory with one Books expense, then imports
         // it into the session's budget.
         const QString source = QDir(directory).filePath(QStringLiteral("source.bgd"));
         budget::createBudget(source).exec(QStringLiteral(
             "INSERT INTO \"Dépenses\" VALUES ('Books', '2026-03-03', 90000, 'Cash', NULL, NULL, NULL)"));
         budget::importExpenses(s.db, source);
     },
     {true, true, true}},
    {"a planning change",
     [](platform::Session& s, const QString&) {
         // The save must succeed for this row to test a committed change. Its notice reaches only
         // the follow-up, so the status line and the lists keep their earlier values.
         ASSERT_TRUE(planning::savePlanning(s.db, {"Food", budget::Money::fromCents(100), budget::Money::fromCents(200), {}, {}},
                                            {3, 2026}));
     },
     {false, false, true}},
    {"an income change",
     [](platform::Session& s, const QString&) {
         // An income changes the totals and the follow-up, but not the categories the search lists
         // show.
         income::addIncome(s.db, {"Pay", "March", QDate(2026, 3, 1), budget::Money::fromCents(300000)});
     },
     {true, false, true}},
    {"a planning change rolled back (its category is gone)",
     [](platform::Session& s, const QString&) {
         // Gone is not a category of the seeded budget, so savePlanning returns false and nothing
         // may be notified.
         ASSERT_FALSE(planning::savePlanning(s.db, {"Gone", budget::Money::fromCents(1), budget::Money::fromCents(2), {}, {}},
                                             {3, 2026}));
     },
     {false, false, false}},
    {"an erasing rolled back",
     [](platform::Session& s, const QString&) {
         // The transaction ends with the lambda and commit is never called on it, so the erasing
         // inside it must not reach any view.
         budget::Transaction transaction(s.db);
         budget::deleteExpense(s.db, firstExpense(s.db));
     },
     {false, false, false}},
};

TEST(ChangeNotices, EachCommittedCommandReachesTheViewsThatShowWhatItChanged)
{
    // A new AppEnvironment and main window for each command, so one command's effects and notices
    // never carry into the next.
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        AppEnvironment env;
        std::unique_ptr<app::MDIForm1> main = openInMainWindow(
            env, QStringLiteral("notices.bgd"),
            QStringLiteral("INSERT INTO Mode VALUES ('Cash');"
                           "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food'), ('Rent');"
                           "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-02', 100000, 'Cash', NULL, NULL, NULL),"
                           "('Rent', '2026-03-01', 750000, 'Cash', NULL, NULL, NULL);"));
        ASSERT_NE(main, nullptr);
        platform::Session& session = env.session;

        // The three views, each kept while another window is in use: the
        // search window and the follow-up (its months moved back), both
        // hidden behind the entry window, and the status line.
        trigger(*main, "AfficherCon");
        QWidget* search = main->findWindow(search::SearchWindow);
        ASSERT_NE(search, nullptr);
        trigger(*main, "Suivi");
        QPointer<QWidget> followUp = main->findWindow(planning::FollowUpWindow);
        ASSERT_NE(followUp, nullptr);
        trigger(*main, "AfficherDep");
        ASSERT_FALSE(followUp->isVisible());
        ASSERT_FALSE(search->isVisible());
        session.monthWindow = budget::ComputeMonthWindow(1, 2026);

        // Behind their back, what each would show once it heard of a change.
        testing_support::quietly(session.db, [&] {
            // The Quietly expense and the 7000000 income are written without notices. Only a view
            // that refreshes shows them, and they make a fresh status line differ from the old one
            // for every command, including the rolled-back ones.
            session.db.exec(QStringLiteral(
                "INSERT INTO \"Dépenses\" VALUES ('Quietly', '2026-03-05', 100, 'Cash', NULL, NULL, NULL);"
                "INSERT INTO Revenus VALUES ('Quietly', '', '2026-03-05', 7000000);"));
        });
        const QString statusBefore = statusText(*main);
        // Proves the quiet write itself refreshed nothing.
        ASSERT_FALSE(listed(search).contains("Quietly"));

        command.run(session, env.appDir.path());
        // Lets deletions still waiting in the event loop happen, so the follow-up's QPointer is
        // null before the checks.
        flushDeletes();

        // What the status line would show if refreshed now, computed from the budget for 15 March
        // 2026.
        const QString fresh = app::statusLineText(budget::computeStatusTotals(session.db, QDate(2026, 3, 15)),
                                                  QDate(2026, 3, 15), session.decimalSeparator);
        EXPECT_EQ(statusText(*main), command.reached.statusLine ? fresh : statusBefore);
        EXPECT_NE(fresh, statusBefore);
        EXPECT_EQ(listed(search).contains("Quietly"), command.reached.searchLists);
        EXPECT_EQ(followUp.isNull(), command.reached.followUp);
        EXPECT_EQ(session.monthWindow == budget::ComputeMonthWindow(3, 2026), command.reached.followUp);
    }
}

TEST(ChangeNotices, TheSearchListsGoStaleOnlyWhileAnotherWindowIsInUse)
{
    AppEnvironment env;
    std::unique_ptr<app::MDIForm1> main =
        openInMainWindow(env, QStringLiteral("stale.bgd"),
                         QStringLiteral("INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-02', 100, 'Cash', NULL, NULL, "
                                        "NULL);"));
    ASSERT_NE(main, nullptr);
    // Inserts a 100 expense on 3 March 2026 under the given category straight through the
    // session's database. The checks below show the search lists still pick it up.
    const auto addExpense = [&](const char* category) {
        env.session.db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant) "
                                              "VALUES (?1, '2026-03-03', 100)"))
            .bindAll(QString::fromLatin1(category))
            .run();
    };
    trigger(*main, "AfficherCon");
    auto* search = qobject_cast<search::Form1*>(main->findWindow(search::SearchWindow));
    ASSERT_NE(search, nullptr);

    // Under the eyes of the user: refreshed, not stale.
    addExpense("Books");
    // While the search window is active, the insert refreshes its lists and does not mark them
    // stale.
    EXPECT_TRUE(search->listedCategories().contains("Books"));
    EXPECT_FALSE(search->listsStale());

    // Behind the entry window: refreshed and stale, so that showing the entry
    // window again refreshes the lists rather than hiding the search window.
    trigger(*main, "AfficherDep");
    addExpense("Games");
    EXPECT_TRUE(search->listedCategories().contains("Games"));
    // Hidden behind the entry window, the lists are refreshed and also marked stale.
    EXPECT_TRUE(search->listsStale());
    platform::Workspace& workspace = *main;
    // Called through the main window's Workspace interface. It returns true here because the lists
    // were stale.
    EXPECT_TRUE(workspace.refreshSearchListsIfStale());

    // Until it is the active window again.
    trigger(*main, "AfficherCon");
    // Showing the search window again clears the stale mark, so the next call returns false.
    EXPECT_FALSE(search->listsStale());
    EXPECT_FALSE(workspace.refreshSearchListsIfStale());
}

} // namespace

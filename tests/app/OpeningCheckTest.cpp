// A budget is checked before anything is written to it: one found damaged
// at opening is shown read-only with the damaged-budget notice, is never
// written, compacted or remembered; one too large to check at once is shown
// read-only while its full check runs behind the window, and is written (the
// month's follow-up rows) only once the check has passed.
#include "AppFixtures.h"

#include "app/BudgetCommands.h"
#include "app/Options.h"
#include "budget/Connection.h"
#include "budget/VerifiedState.h"
#include "expenses/Install.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "support/DamagedBudget.h"
#include "transfers/BudgetWatch.h"

#include <QPointer>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace app_testing;
using testing_support::fileBytes;
using testing_support::namedChild;

namespace {

QString lastFile(const AppEnvironment& env)
{
    return app::ReadIniValue(QStringLiteral("Files"), QStringLiteral("LastFile"), QString(), env.optionsPath());
}

qint64 followUpRowsOfMarch(const budget::Database& db)
{
    budget::Statement rows = db.prepare(QStringLiteral("SELECT count(*) FROM Suivi WHERE \"Année\" = 2026 AND Mois = 'MARCH'"));
    rows.next();
    return rows.integer(0);
}

// A budget with a category and expenses in the application directory,
// closed, damaged when asked: an index that disagrees with its table,
// which only the full integrity check finds.
QString budgetOnDisk(AppEnvironment& env, const QString& name, bool damaged)
{
    const QString path = env.makeBudget(env.file(name));
    budget::openBudget(path).exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
    testing_support::addManyExpenses(path, 300);
    if (damaged)
        testing_support::desynchroniseIndex(path);
    return path;
}

} // namespace

// Checked at opening (small enough), then in the background (as a large
// budget is): the same promises either way.
TEST(OpeningCheck, ADamagedBudgetIsShownReadOnlyAndNeverWrittenCompactedOrRemembered)
{
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "checked behind the window" : "checked at opening");
        AppEnvironment env;
        if (inBackground)
            env.session.checkAtOpeningUpTo = 0;
        const QString path = budgetOnDisk(env, QStringLiteral("damaged.bgd"), true);
        const QByteArray before = fileBytes(path);
        {
            const std::unique_ptr<app::MDIForm1> main = app_testing::openThroughFileMenu(env, path);
            ASSERT_TRUE(main);
            ASSERT_TRUE(env.session.hasBudget());
            ASSERT_TRUE(waitFor([&] { return env.session.db.isDamaged(); }));
            EXPECT_TRUE(env.session.db.isReadOnly());
            ASSERT_TRUE(waitFor([&] {
                return env.dialogs.messageTexts().contains(transfers::BudgetWatch::damageNotice(path));
            })) << env.dialogs.messageTexts().join("\n").toStdString();
            EXPECT_EQ(followUpRowsOfMarch(env.session.db), 0);
            EXPECT_EQ(lastFile(env), QString()) << "a damaged budget is not opened again by itself";
            main->close(); // the exit sequence: no compaction
        }
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_FALSE(app::verifiedBudgets().holds(path));
    }
}

TEST(OpeningCheck, ALargeBudgetIsWrittenOnlyOnceItsCheckBehindTheWindowHasPassed)
{
    AppEnvironment env;
    env.session.checkAtOpeningUpTo = 0;
    const QString path = budgetOnDisk(env, QStringLiteral("large.bgd"), false);
    const QByteArray before = fileBytes(path);

    const std::unique_ptr<app::MDIForm1> main = app_testing::openThroughFileMenu(env, path);
    ASSERT_TRUE(main);
    ASSERT_TRUE(env.session.hasBudget());
    // Shown at once, for reading; a write says why it waits.
    EXPECT_TRUE(env.session.db.isBeingChecked());
    EXPECT_TRUE(env.session.db.isReadOnly());
    EXPECT_EQ(fileBytes(path), before);
    try {
        env.session.db.exec("INSERT INTO Mode VALUES ('Card')");
        ADD_FAILURE() << "a write went through before the check";
    } catch (const budget::DbError& refusal) {
        EXPECT_TRUE(refusal.description().contains("still being checked")) << refusal.description().toStdString();
    }
    EXPECT_EQ(lastFile(env), QString());

    ASSERT_TRUE(waitFor([&] { return !env.session.db.isBeingChecked(); }));
    EXPECT_FALSE(env.session.db.isReadOnly());
    EXPECT_FALSE(env.session.db.isDamaged());
    EXPECT_GT(followUpRowsOfMarch(env.session.db), 0) << "the month's rows, once checked";
    EXPECT_NO_THROW(env.session.db.exec("INSERT INTO Mode VALUES ('Card')"));
    EXPECT_EQ(lastFile(env), path);
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList()) << "nothing to tell";

    // Closed cleanly: the next opening trusts the record.
    main->close();
    EXPECT_TRUE(app::verifiedBudgets().holds(path));
}

// While the budget can only be read, the windows open for reading: their
// writing buttons are off and nothing claims a save was tried; they come
// on once the check has passed.
TEST(OpeningCheck, WindowsOpenForReadingUntilTheBudgetCanBeWritten)
{
    AppEnvironment env;
    env.session.checkAtOpeningUpTo = 0;
    const QString path = budgetOnDisk(env, QStringLiteral("large.bgd"), false);
    const std::unique_ptr<app::MDIForm1> main = app_testing::openThroughFileMenu(env, path);
    ASSERT_TRUE(main);
    ASSERT_TRUE(env.session.db.isReadOnly());

    const std::pair<platform::WindowId, const char*> writers[] = {
        {expenses::EntryWindow, "BtnEnregistrer"}, {income::IncomeWindow, "BtnEnregistrer"},
        {income::IncomeWindow, "Command1"}, {planning::AutoPlanningWindow, "Command1"},
        {planning::ManualPlanningWindow, "BtnEnregistrer"}};
    std::vector<QPointer<QWidget>> buttons;
    for (const auto& [window, button] : writers) {
        main->showWindow(window);
        QWidget* shown = main->findWindow(window);
        ASSERT_NE(shown, nullptr) << window.toStdString();
        buttons.emplace_back(namedChild<QWidget>(shown, button));
        EXPECT_FALSE(buttons.back()->isEnabled()) << window.toStdString() << " " << button;
    }
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());

    ASSERT_TRUE(waitFor([&] { return !env.session.db.isBeingChecked(); }));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]) { // a window that another closed is built afresh, writable
            EXPECT_TRUE(buttons[i]->isEnabled()) << writers[i].second;
        }
    }
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList());
}

// A budget this program verified and left carries the record of it: the
// next opening skips every check, the program's own saves keep the record
// good, and a commit of another tool while it is open (or closed) brings
// the full check back, which finds the damage before anything is written.
TEST(OpeningCheck, ABudgetLeftAsVerifiedOpensWithoutACheckUntilAnotherToolChangesIt)
{
    QTemporaryDir files;
    QString path;
    // Each session is a run of the program of its own, with an application
    // directory of its own: the record the budget carries is all it knows.
    const auto session = [&](const std::function<void(AppEnvironment&, app::MDIForm1&)>& work) {
        AppEnvironment env;
        env.session.checkAtOpeningUpTo = 0; // every full check behind the window, as for a large budget
        if (path.isEmpty()) {
            path = env.makeBudget(files.filePath(QStringLiteral("budget.bgd")));
            budget::openBudget(path).exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
            testing_support::addManyExpenses(path, 300);
        }
        const std::unique_ptr<app::MDIForm1> main = app_testing::openThroughFileMenu(env, path);
        ASSERT_TRUE(main);
        ASSERT_TRUE(env.session.hasBudget());
        work(env, *main);
        main->close();
    };
    session([&](AppEnvironment& env, app::MDIForm1&) {
        ASSERT_TRUE(waitFor([&] { return !env.session.db.isBeingChecked(); }));
        env.session.db.exec("INSERT INTO Mode VALUES ('Card')");
    });
    EXPECT_TRUE(budget::isAsLastVerified(path)) << "recorded after the check and the session's own saves";

    for (const char* mode : {"Cheque", "Transfer"}) {
        session([&](AppEnvironment& env, app::MDIForm1&) {
            EXPECT_FALSE(env.session.db.isBeingChecked());
            EXPECT_FALSE(env.session.db.isReadOnly());
            EXPECT_TRUE(env.session.db.wasFoundAsLastVerified()) << "nothing left to check";
            env.session.db.prepare("INSERT INTO Mode VALUES (?1)").bind(1, mode).run();
        });
        EXPECT_TRUE(budget::isAsLastVerified(path)) << mode;
    }

    session([&](AppEnvironment& env, app::MDIForm1&) {
        EXPECT_TRUE(env.session.db.wasFoundAsLastVerified());
        // Another tool, while the budget is open.
        budget::openConnection(path, budget::FileAccess::ReadWrite).exec("INSERT INTO Password VALUES ('secret')");
    });
    EXPECT_FALSE(budget::isAsLastVerified(path));
    session([&](AppEnvironment& env, app::MDIForm1&) {
        EXPECT_TRUE(env.session.db.isBeingChecked());
        ASSERT_TRUE(waitFor([&] { return !env.session.db.isBeingChecked(); }));
    });
    ASSERT_TRUE(budget::isAsLastVerified(path));

    testing_support::desynchroniseIndex(path); // another tool, between two sessions
    const QByteArray changed = fileBytes(path);
    session([&](AppEnvironment& env, app::MDIForm1&) {
        EXPECT_TRUE(env.session.db.isBeingChecked());
        ASSERT_TRUE(waitFor([&] { return env.session.db.isDamaged(); }));
    });
    EXPECT_EQ(fileBytes(path), changed);
}

// A budget found as this program last verified it, but changed since its
// opening (by another tool, before the window is up), is checked behind
// the window, and the check finds the damage.
TEST(OpeningCheck, ABudgetFoundAsLastVerifiedIsCheckedBehindTheWindowWhenItChangedSinceItsOpening)
{
    AppEnvironment env;
    const QString path = budgetOnDisk(env, QStringLiteral("budget.bgd"), false);
    const std::vector<int> leaves = testing_support::leafPagesOf(path, QStringLiteral("Dépenses"));
    ASSERT_GE(leaves.size(), 3u);
    ASSERT_TRUE(budget::recordVerifiedState(path));

    auto main = env.makeMainWindow();
    ASSERT_TRUE(main->openBudgetFile(path)); // opening reads no page in the middle of the expenses
    EXPECT_TRUE(env.session.db.wasFoundAsLastVerified());
    testing_support::damagePage(path, leaves[leaves.size() / 2]);
    main->show();
    ASSERT_TRUE(waitFor([&] { return env.session.db.isDamaged(); }));
    EXPECT_TRUE(waitFor(
        [&] { return env.dialogs.messageTexts().contains(transfers::BudgetWatch::damageNotice(path)); }));
}

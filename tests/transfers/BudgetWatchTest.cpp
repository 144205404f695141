// The main window and the safety of the budget file: a budget open in
// another Budgora, a budget that cannot be locked, a budget damaged after
// it was opened.
#include "AppFixtures.h"

#include "app/BudgetCommands.h"
#include "app/Options.h"
#include "budget/BudgetLock.h"
#include "platform/AmountEdit.h"
#include "support/DamagedBudget.h"
#include "transfers/BudgetWatch.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace app_testing;

namespace {

QString captionOf(const QString& path) { return QStringLiteral("Budgora [ ") + path + QStringLiteral(" ]"); }

// Lets the window's queued work run for a while (the check, the notices).
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Opens `path` in the shown main window and gives what opening told, once
// the window's queued work has run.
QStringList toldOnOpening(AppEnvironment& env, app::MDIForm1& main, const QString& path)
{
    EXPECT_TRUE(main.openBudgetFile(path));
    EXPECT_EQ(main.windowTitle(), captionOf(path));
    EXPECT_TRUE(waitFor([&] { return !env.dialogs.messageTexts().isEmpty(); }));
    settle();
    return env.dialogs.messageTexts();
}

} // namespace

TEST(BudgetInUse, ABudgetOpenInAnotherBudgoraIsRefusedByName)
{
    AppEnvironment env;
    const QString mine = env.makeBudget(env.file("mine.bgd"));
    const QString shared = env.makeBudget(env.file("shared.bgd"));
    platform::Session other; // the other program
    app::openBudgetSession(other, shared);
    const QString refusal = budget::BudgetInUse(shared).description();
    {
        auto main = env.makeMainWindow();
        main->show();
        ASSERT_TRUE(main->openBudgetFile(mine));
        env.dialogs.shown.clear();

        EXPECT_FALSE(main->openBudgetFile(shared));
        ASSERT_EQ(env.dialogs.messageTexts(), QStringList({refusal}));
        EXPECT_EQ(env.dialogs.last()->title, "Information");
        EXPECT_EQ(main->windowTitle(), captionOf(mine));
        EXPECT_EQ(env.session.db.fileName(), mine);
        EXPECT_EQ(app::ReadIniValue("Files", "LastFile", " ", env.optionsPath()), mine);
    }

    // The last budget reopened at start-up: told once the window is up.
    testing_support::resetSession(env.session);
    env.dialogs.shown.clear();
    {
        auto main = env.makeMainWindow();
        EXPECT_FALSE(main->openBudgetAtStartUp(shared));
        EXPECT_TRUE(env.dialogs.shown.empty());
        main->show();
        ASSERT_TRUE(waitFor([&] { return !env.dialogs.shown.empty(); }));
        EXPECT_EQ(env.dialogs.messageTexts(), QStringList({refusal}));
        EXPECT_TRUE(env.dialogs.shown.front().overShownWindow);
        EXPECT_FALSE(env.session.hasBudget());

        testing_support::resetSession(other); // the other program ends
        EXPECT_TRUE(main->openBudgetFile(shared));
    }
}

TEST(BudgetInUse, ABudgetThatCannotBeLockedOpensAndTheUserIsToldOnce)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("home.bgd"));
    ASSERT_TRUE(QDir().mkdir(budget::lockFilePath(path))); // no lock file can be made there
    auto main = env.makeMainWindow();
    main->show();

    const QStringList told = toldOnOpening(env, *main, path);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(path) && told[0].contains("could not mark it as in use")) << told[0].toStdString();
}

TEST(DamagedBudget, DamageFoundAfterOpeningIsToldOnceAndNothingIsWritten)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("home.bgd"));
    {
        budget::Database db = budget::openBudget(path);
        db.exec(QStringLiteral("INSERT INTO Mode VALUES ('Cash')"));
        db.exec(QStringLiteral(
            "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\") VALUES ('Food', 'Cash')"));
    }
    testing_support::addManyExpenses(path, 3000);
    auto main = env.makeMainWindow();
    ASSERT_TRUE(main->openBudgetFile(path)); // sound where opening reads
    const std::vector<int> pages = testing_support::leafPagesOf(path, QStringLiteral("Dépenses"));
    testing_support::damagePage(path, pages.at(pages.size() / 2));
    const QByteArray damaged = testing_support::fileBytes(path);

    main->show(); // the check runs once the window is up
    ASSERT_TRUE(waitFor([&] { return !env.dialogs.messageTexts().isEmpty(); }));
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList({transfers::BudgetWatch::damageNotice(path)}));
    EXPECT_TRUE(env.session.db.isDamaged());

    // A save is refused with the damage in plain words; the window still shows the budget.
    env.dialogs.shown.clear();
    auto* form = main->findChild<QWidget*>(QStringLiteral("Form2"));
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->findChild<platform::AmountEdit*>(QStringLiteral("TxtMontant")), "12");
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BtnEnregistrer")), Qt::LeftButton);
    settle();
    EXPECT_EQ(env.dialogs.messageTexts(), QStringList({env.session.db.damageDescription()}));
    EXPECT_EQ(main->windowTitle(), captionOf(path));

    // No compaction at exit either.
    main->close();
    EXPECT_EQ(env.quits, 1);
    EXPECT_EQ(testing_support::fileBytes(path), damaged);
    EXPECT_EQ(env.dialogs.messageTexts().size(), 1) << "the damage is told once";
}

TEST(NewerFormat, ABudgetOfANewerFormatOpensForReadingWithItsNoticeAndStaysAsItWas)
{
    AppEnvironment env;
    const QString path = env.makeBudget(env.file("home.bgd"));
    budget::openBudget(path).exec(
        QStringLiteral("PRAGMA user_version = %1").arg(budget::BudgetFormat::current().latestVersion() + 1));
    const QByteArray before = testing_support::fileBytes(path);
    auto main = env.makeMainWindow();
    main->show();

    const QStringList told = toldOnOpening(env, *main, path);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The budget file %1 was written by a newer version of Budgora.")
                                       .arg(path)))
        << told[0].toStdString();
    EXPECT_TRUE(env.session.db.isReadOnly());

    main->close();
    EXPECT_EQ(testing_support::fileBytes(path), before) << "no follow-up rows, no compaction";
}

// Automatic backups killed at random moments.
#include "budget/BudgetFile.h"
#include "support/DamagedBudget.h"
#include "tests/robustness/Child.h"
#include "transfers/BackupRotation.h"
#include "transfers/Backups.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using robustness::Child;

namespace {

QStringList filesIn(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The child takes backups again and again and is killed at a random moment:
// the budget is untouched, every backup in the folder passes the checks,
// and what the killed backup left beside them (at most its temporary file
// and lock) is gone once the next backup is made.
TEST(BackupKillTest, KilledBackupsLeaveTheBudgetAndOnlyWholeBackups)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    robustness::Random random;
    const QString budget = dir.filePath(QStringLiteral("budget.bgd"));
    budget::createBudget(budget).close();
    testing_support::addManyExpenses(budget, 3000);
    const QByteArray budgetBytes = testing_support::fileBytes(budget);
    const QString folder = dir.filePath(QStringLiteral("backups"));
    const QString record = QStringLiteral(".budgora-backups.ini");

    qint64 duration = 0;
    {
        Child child({QStringLiteral("backup"), budget, folder});
        ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.readLine(), QByteArray("backed up")) << child.failure().toStdString();
        duration = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        child.kill();
    }

    int littered = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        {
            Child child({QStringLiteral("backup"), budget, folder});
            ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
            std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, int(duration * 3))));
            child.kill();
        }
        ASSERT_EQ(testing_support::fileBytes(budget), budgetBytes) << "the budget changed";
        EXPECT_EQ(filesIn(dir.path()), QStringList({"budget.bgd"})) << "something was left beside the budget";
        QStringList litter;
        for (const QString& name : filesIn(folder)) {
            if (transfers::parseBackupName(name))
                ASSERT_NO_THROW(transfers::checkBackup(QDir(folder).filePath(name))) << name.toStdString();
            else if (name != record)
                litter << name;
        }
        for (const QString& name : litter)
            ASSERT_TRUE(name == QLatin1String(".budgora-backup") || name.endsWith(QStringLiteral(".lock")) ||
                        name.startsWith(record))
                << name.toStdString();
        if (!litter.isEmpty())
            ++littered;
        // The long run takes an hour on a busy machine: it says how far it is.
        if (cycles > 100 && (cycle + 1) % 50 == 0) {
            std::printf("%d of %d cycles, %d left a temporary file\n", cycle + 1, cycles, littered);
            std::fflush(stdout);
        }

        // Now and then the next backup is made here: it leaves nothing but backups.
        if (random.between(0, 2) == 0) {
            ASSERT_NO_THROW(transfers::takeBackup(budget, folder, QStringLiteral("open"),
                                                  QDateTime(QDate(2030, 1, 1), QTime(12, 0)).addSecs(cycle), true));
            for (const QString& name : filesIn(folder))
                EXPECT_TRUE(transfers::parseBackupName(name) || name == record) << name.toStdString();
        }
    }
    std::printf("%d kills during backups of %lld us: %d left a temporary file, removed by the next backup; the "
                "budget untouched\n",
                cycles, static_cast<long long>(duration), littered);
}

} // namespace

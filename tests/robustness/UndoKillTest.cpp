// Undo and redo killed at random moments: the budget holds the step whole
// undone or whole done, and the journal says which.
#include "budget/BudgetFile.h"
#include "budget/Categories.h"
#include "budget/ExpenseSearch.h"
#include "budget/Expenses.h"
#include "budget/UndoJournal.h"
#include "support/QtPrinters.h"
#include "tests/robustness/Child.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace budget;
using robustness::Child;

namespace {

// Every expense and category by value, sorted.
QStringList rows(const Database& db)
{
    QStringList found;
    // Each expense becomes category|date|amount with no rowid, so renaming Food changes all 3000
    // lines while an untouched budget compares equal.
    Statement expenses = db.prepare(QStringLiteral("SELECT \"Catégorie\", DateAchat, Montant FROM \"Dépenses\""));
    while (expenses.next())
        found << expenses.text(0) + '|' + expenses.text(1) + '|' + expenses.text(2);
    // Categories carry the prefix "category " and no '|', so they can never match an expense line.
    Statement categories = db.prepare(QStringLiteral("SELECT \"Type dépenses\" FROM \"Type de dépenses\""));
    while (categories.next())
        found << QStringLiteral("category ") + categories.text(0);
    // Sorting lets the lists be compared whatever order the queries return rows in.
    found.sort();
    return found;
}

} // namespace

TEST(UndoKill, KilledUndoAndRedoLeaveTheStepWholeOneWayOrTheOther)
{
    QTemporaryDir dir;
    const QString budget = dir.filePath(QStringLiteral("budget.bgd"));
    QStringList before;
    QStringList after;
    {
        Database db = createBudget(budget);
        addCategory(db, QStringLiteral("Food"));
        {
            Transaction transaction(db);
            // All 3000 rows are written in one transaction, with 300 distinct days and amounts
            // from 1.00 (i = 0) to 30.99 (i = 2999), so the rename and its undo rewrite many rows.
            for (int i = 0; i < 3000; ++i)
                insertExpense(db, {QStringLiteral("Food"), QDate(2026, 1, 1).addDays(i % 300), Money::fromCents(100 + i),
                                   QStringLiteral("Cash"), std::nullopt, std::nullopt, std::nullopt});
            transaction.commit();
        }
        // The rename is taken after `before`, so it is the newest journal step and the one the
        // child undoes and redoes.
        before = rows(db);
        renameCategory(db, QStringLiteral("Food"), QStringLiteral("Groceries"), std::nullopt);
        after = rows(db);
    }
    // If both states were equal, every kill would pass as a whole step.
    ASSERT_NE(before, after);

    // How long one undo and redo take, to spread the kills over them.
    qint64 duration = 0;
    {
        Child child({QStringLiteral("undo"), budget});
        ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.readLine(), QByteArray("undone")) << child.failure().toStdString();
        ASSERT_EQ(child.readLine(), QByteArray("redone")) << child.failure().toStdString();
        // Microseconds, at least 1000: a measured 250 us becomes 1000.
        duration = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        child.kill();
    }

    robustness::Random random;
    int undone = 0;
    const int cycles = robustness::cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(QStringLiteral("cycle %1 of %2, %3").arg(cycle).arg(cycles).arg(random.seedText()).toStdString());
        {
            Child child({QStringLiteral("undo"), budget});
            ASSERT_EQ(child.readLine(), QByteArray("ready")) << child.failure().toStdString();
            // The kill comes 0 to `duration` us after "ready", so it can land before, inside or
            // between the undo and the redo.
            std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, int(duration))));
            child.kill();
        }
        Database db;
        ASSERT_NO_THROW(db = openBudget(budget));
        const QStringList now = rows(db);
        // The child redoes a step left undone before looping, so later cycles start from either
        // state.
        if (now == before) {
            ++undone;
            // The step before it (the expenses written above) is next to undo.
            ASSERT_EQ(nextUndo(db)->name, QStringLiteral("change of expenses"));
            ASSERT_EQ(nextRedo(db)->name, QStringLiteral("rename of Food to Groceries"));
        } else {
            ASSERT_TRUE(now == after) << "part of a step is in the budget";
            ASSERT_EQ(nextUndo(db)->name, QStringLiteral("rename of Food to Groceries"));
            // After a whole redo nothing is left to redo, so nextRedo gives an empty answer.
            ASSERT_FALSE(nextRedo(db));
        }
    }
    std::printf("%d kills during undo and redo of 3000 rows (%lld us each): %d left it undone, the others done\n",
                cycles, static_cast<long long>(duration), undone);
}

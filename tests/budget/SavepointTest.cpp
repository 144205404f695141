// Savepoints nest inside transactions and each other; the engine's refusal
// of a taken key arrives as a typed error.
#include "budget/BudgetFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace budget;

namespace {

class SavepointTest : public ::testing::Test {
protected:
    // dir is declared before db, so it is built first and filePath already names a valid temporary
    // folder when the budget is created.
    SavepointTest() : db(createBudget(dir.filePath(QStringLiteral("test.bgd")))) {}

    void addMode(const char* name) { db.prepare(QStringLiteral("INSERT INTO Mode VALUES (?1)")).bind(1, name).run(); }

    // The modes as another program reads them: only what was committed.
    QStringList committedModes() const
    {
        // A separate connection sees nothing held in an open transaction or savepoint of db, so
        // this list is what has been committed.
        const Database other = openBudgetForReading(dir.filePath(QStringLiteral("test.bgd")));
        Statement modes = other.prepare(QStringLiteral("SELECT Mode FROM Mode ORDER BY rowid"));
        QStringList names;
        while (modes.next())
            names << modes.text(0);
        return names;
    }

    QTemporaryDir dir;
    Database db;
};

} // namespace

TEST_F(SavepointTest, AloneItIsATransactionOfItsOwn)
{
    {
        // With no transaction open, the savepoint opens one; its release commits, and leaving the
        // scope without release rolls back, which is why only Cash is kept.
        Savepoint savepoint(db);
        EXPECT_TRUE(db.inTransaction());
        addMode("Cash");
        savepoint.release();
    }
    EXPECT_FALSE(db.inTransaction());
    {
        Savepoint savepoint(db);
        addMode("Visa");
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committedModes(), QStringList({"Cash"}));
}

TEST_F(SavepointTest, NestedItIsDoneOrUndoneWithoutTheCommandAroundIt)
{
    struct Case {
        const char* name;
        bool innerReleased;
        bool middleReleased;
        bool committed;
        QStringList kept;
    };
    // Each case says which of the inner savepoint, the middle one and the outer transaction are
    // kept; undoing a part also drops any released part nested in it, and rolling back the
    // transaction drops everything.
    const Case cases[] = {
        {"everything released and committed", true, true, true, {"Outer", "Middle", "Inner"}},
        {"the inner part undone", false, true, true, {"Outer", "Middle"}},
        {"the middle part undone with the inner one it holds", true, false, true, {"Outer"}},
        {"the command rolled back with its released parts", true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside any transaction, so the table is cleared and committed before each case,
        // even after a case that rolled back.
        db.exec(QStringLiteral("DELETE FROM Mode"));
        {
            Transaction command(db);
            addMode("Outer");
            {
                Savepoint middle(db);
                addMode("Middle");
                {
                    Savepoint inner(db);
                    addMode("Inner");
                    if (c.innerReleased)
                        inner.release();
                }
                addMode("After inner"); // the connection goes on after an undone part
                // The extra row is removed right away so that it never shows up in the committed
                // list.
                db.exec(QStringLiteral("DELETE FROM Mode WHERE Mode = 'After inner'"));
                if (c.middleReleased)
                    middle.release();
            }
            // Releasing or undoing savepoints never ends the transaction around them.
            EXPECT_TRUE(db.inTransaction());
            if (c.committed)
                command.commit();
        }
        EXPECT_EQ(committedModes(), c.kept);
    }
}

TEST_F(SavepointTest, ATakenNameIsANameConflictAndOtherRefusalsAreNot)
{
    addMode("Cash");
    // The names differ only in case, so the column is compared without regard to case; the
    // engine's refusal comes back as NameConflict.
    EXPECT_THROW(addMode("CASH"), NameConflict);
    db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')"));
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('FOOD')")),
                 NameConflict);

    // An empty name, a 51-character name and a missing table must still throw DbError, but never
    // NameConflict.
    const std::function<void()> others[] = {
        [&] { addMode(""); },                                           // a check of the field
        [&] { db.prepare(QStringLiteral("INSERT INTO Mode VALUES (?1)")).bind(1, QString(51, 'x')).run(); },
        [&] { db.exec(QStringLiteral("INSERT INTO Nowhere VALUES (1)")); },
    };
    for (const auto& other : others) {
        try {
            other();
            ADD_FAILURE() << "not refused";
        } catch (const NameConflict& conflict) {
            ADD_FAILURE() << "called a name conflict: " << conflict.what();
        } catch (const DbError&) {
        }
    }
}

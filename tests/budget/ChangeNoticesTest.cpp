// The notices of committed changes: what each kind of statement announces,
// one notice per committed transaction, nothing for a rollback, and notices
// that stay with the place that holds the open budget.
#include "budget/BudgetFile.h"
#include "budget/Changes.h"
#include "budget/ExpenseSearch.h"
#include "budget/Sqlite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using budget::Change;
using budget::Changes;

namespace {

class ChangeNoticesTest : public ::testing::Test {
protected:
    ChangeNoticesTest()
    {
        db = budget::createBudget(dir.filePath(QStringLiteral("notices.bgd")));
        run("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
        run("INSERT INTO Mode (Mode) VALUES ('Cash')");
        run("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
            "VALUES ('Food', '2026-03-01', 10000, 'Cash')");
        run("INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontMaxMois) VALUES ('Food', 2026, 'MARCH', 0)");
        follow(db);
    }

    void follow(budget::Database& place)
    {
        QObject::connect(&place.notices(), &budget::ChangeNotifier::changed, &place.notices(),
                         [this](Changes changes) { notices.push_back(changes); });
    }

    void run(const char* sql) { db.prepare(QString::fromUtf8(sql)).run(); }

    QTemporaryDir dir;
    budget::Database db;
    std::vector<Changes> notices;
};

TEST_F(ChangeNoticesTest, EachStatementAnnouncesWhatItWrites)
{
    struct Case {
        const char* sql;
        Changes announced; // empty: no notice
    };
    const Case cases[] = {
        {"INSERT INTO \"Dépenses\" (\"Catégorie\", Montant) VALUES ('Food', 1)", Change::Expenses},
        {"UPDATE \"Dépenses\" SET Montant = 2 WHERE Montant = 1", Change::Expenses},
        {"DELETE FROM \"Dépenses\" WHERE Montant = 2", Change::Expenses},
        {"DELETE FROM \"Dépenses\" WHERE Montant = 424242", Change::Expenses}, // wrote no row, still ran
        {"INSERT INTO Mode (Mode) VALUES ('Card')", Change::Names},
        {"DELETE FROM Mode WHERE Mode = 'Card'", Change::Names},
        {"INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Auto')", Change::Names},
        {"UPDATE \"Type de dépenses\" SET \"Type dépenses\" = 'Car' WHERE \"Type dépenses\" = 'Auto'", Change::Names},
        {"UPDATE \"Type de dépenses\" SET MontAveMois = 1, MessMaxMois = 'Stop' WHERE \"Type dépenses\" = 'Car'",
         Change::Planning},
        {"UPDATE \"Type de dépenses\" SET Commerce1 = 'Market', \"Dernier mode\" = 'Cash'", {}},
        {"UPDATE Suivi SET MontMaxMois = 5", Change::Snapshots},
        {"INSERT INTO Revenus (Source, Description, DateRevenus, Montant) VALUES ('Pay', '', '2026-03-02', 5)",
         Change::Income},
        {"SELECT count(*) FROM \"Dépenses\"", {}},
        {"CREATE TEMP TABLE scratch (x)", {}},
        {"INSERT INTO temp.scratch VALUES (1)", {}},
    };
    for (const Case& c : cases) {
        notices.clear();
        run(c.sql);
        EXPECT_EQ(notices, c.announced ? std::vector<Changes>{c.announced} : std::vector<Changes>{}) << c.sql;
    }
}

TEST_F(ChangeNoticesTest, ATransactionAnnouncesOnceWhenItCommits)
{
    {
        budget::Transaction transaction(db);
        run("INSERT INTO \"Dépenses\" (\"Catégorie\", Montant) VALUES ('Food', 1)");
        run("UPDATE \"Type de dépenses\" SET MontMaxMois = 7");
        run("INSERT INTO Revenus (Source, Montant) VALUES ('Pay', 5)");
        EXPECT_TRUE(notices.empty()) << "nothing before the commit";
        transaction.commit();
    }
    EXPECT_EQ(notices, std::vector<Changes>{Change::Expenses | Change::Planning | Change::Income});

    // A command of the store: renaming a category rewrites the expenses, the
    // snapshots and the category in one transaction.
    notices.clear();
    budget::renameCategory(db, QStringLiteral("Food"), QStringLiteral("Meals"));
    EXPECT_EQ(notices, std::vector<Changes>{Change::Expenses | Change::Names | Change::Snapshots});
}

TEST_F(ChangeNoticesTest, WhatIsRolledBackIsNeverAnnounced)
{
    {
        budget::Transaction transaction(db);
        run("INSERT INTO \"Dépenses\" (\"Catégorie\", Montant) VALUES ('Food', 1)");
    } // rolled back
    EXPECT_TRUE(notices.empty());

    // A failure half-way through a command.
    {
        budget::Transaction transaction(db);
        run("INSERT INTO Revenus (Source, Montant) VALUES ('Pay', 5)");
        EXPECT_THROW(run("INSERT INTO Nowhere VALUES (1)"), budget::DbError);
    }
    EXPECT_TRUE(notices.empty());

    // A statement refused outside a transaction.
    run("PRAGMA query_only = ON");
    EXPECT_THROW(run("INSERT INTO \"Dépenses\" (\"Catégorie\", Montant) VALUES ('Food', 1)"), budget::DbError);
    run("PRAGMA query_only = OFF");
    EXPECT_TRUE(notices.empty());

    // What a later command commits is its own alone.
    {
        budget::Transaction transaction(db);
        run("INSERT INTO Mode (Mode) VALUES ('Card')");
        transaction.commit();
    }
    EXPECT_EQ(notices, std::vector<Changes>{Change::Names});
}

TEST_F(ChangeNoticesTest, NoticesStayWithThePlaceThatHoldsTheOpenBudget)
{
    const QString otherPath = dir.filePath(QStringLiteral("other.bgd"));
    budget::createBudget(otherPath).close();

    // Opening another budget in the same place keeps the subscribers, quietly.
    db = budget::openBudget(otherPath);
    EXPECT_TRUE(notices.empty());
    run("INSERT INTO Revenus (Source, Montant) VALUES ('Pay', 5)");
    EXPECT_EQ(notices, std::vector<Changes>{Change::Income});

    // A budget file replaced under the open one is announced whole.
    notices.clear();
    db.replaceWith(budget::openBudget(dir.filePath(QStringLiteral("notices.bgd"))));
    EXPECT_EQ(notices, std::vector<Changes>{Change::WholeBudget});
    EXPECT_EQ(db.prepare(QStringLiteral("SELECT count(*) FROM Mode")).next(), true);
}

} // namespace

// The undo journal: each command one step, undone and redone exactly by
// value, kept in the file, refused when the budget has moved on.
#include "budget/BankImportTables.h"
#include "budget/BudgetFile.h"
#include "budget/Categories.h"
#include "budget/Compaction.h"
#include "budget/Connection.h"
#include "budget/ExpenseSearch.h"
#include "budget/Expenses.h"
#include "budget/Import.h"
#include "budget/Modes.h"
#include "budget/Planning.h"
#include "budget/UndoJournal.h"
#include "support/DamagedBudget.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

using namespace budget;

namespace {

// The tables compared by valueDump; a command, its undo and its redo are judged only by these.
const char* const SixTables[] = {"Dépenses", "Mode", "Type de dépenses", "Suivi", "Revenus", "Password"};

// Every row of the six tables by value (stored type included), rowids
// aside: the sorted list of rows of each table.
QStringList valueDump(const Database& db)
{
    QStringList dump;
    for (const char* table : SixTables) {
        QStringList rows;
        Statement all = db.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(QString::fromUtf8(table)));
        while (all.next()) {
            QString row = QString::fromUtf8(table);
            for (int i = 0; i < all.columnCount(); ++i) {
                // The stored type is part of the dump, so an integer 77700 and text "77700"
                // differ; in the dump, 1 is SQLITE_INTEGER, 3 SQLITE_TEXT and 5 SQLITE_NULL, shown
                // with an empty value.
                const int type = sqlite3_column_type(all.handle(), i);
                row += QStringLiteral("|%1:").arg(type) + (type == SQLITE_NULL ? QString() : all.text(i));
            }
            rows << row;
        }
        // Rows are sorted and rowids are left out, so a row that comes back under another rowid
        // still compares equal.
        rows.sort();
        dump << rows;
    }
    return dump;
}

// Runs SQL on a file on a connection of its own, with no journal, as
// another program would.
void runSql(const QString& file, const QString& sql)
{
    Database other = openConnection(file, FileAccess::Create);
    other.exec(sql);
}

Expense expense(const QString& category, const char* date, qint64 cents, const QString& mode = "Cash")
{
    // Every expense has the store Store and Null for the other optional fields; the date is read
    // in ISO form.
    return {category, QDate::fromString(QString::fromLatin1(date), Qt::ISODate), Money::fromCents(cents), mode,
            std::nullopt, QStringLiteral("Store"), std::nullopt};
}

// Saves one expense the way the expense window does: one command.
void saveExpense(Database& db, const Expense& e)
{
    // The step is declared before the savepoint, so it is destroyed after the savepoint is
    // released.
    const UndoStep step(db, QStringLiteral("save of %1 in %2").arg(e.amount.toPlainText('.'), e.category));
    Savepoint savepoint(db);
    insertExpense(db, e);
    savepoint.release();
}

// Erases the `count` newest expenses in one command.
void eraseExpenses(Database& db, int count)
{
    const UndoStep step(db, QStringLiteral("erase of %1").arg(countOf(count, "expense")));
    Transaction transaction(db);
    // Rowids are read in full before any delete, so no row is deleted while the query is still
    // reading.
    Statement newest = db.prepare(QStringLiteral("SELECT rowid FROM \"Dépenses\" ORDER BY rowid DESC LIMIT ?1"));
    newest.bind(1, count);
    std::vector<qint64> rowids;
    while (newest.next())
        rowids.push_back(newest.integer(0));
    for (qint64 rowid : rowids)
        deleteExpense(db, rowid);
    // The whole erase commits once inside a single UndoStep, so however many rows go, it is one
    // step, named with countOf, as in "erase of 500 expenses".
    transaction.commit();
}

class UndoJournalTest : public ::testing::Test {
public:
    void SetUp() override
    {
        db = createBudget(path());
        addCategory(db, "Food");
        addCategory(db, "Car");
        addMode(db, "Cash");
        addMode(db, "Visa");
        // Seeds 600 expenses: Car when i is a multiple of 3 (200 rows), otherwise Food; Visa when
        // i is a multiple of 5; amounts 100 to 106 cents; dates alternating between February and
        // March 2024.
        Transaction seed(db);
        for (int i = 0; i < 600; ++i)
            insertExpense(db, expense(i % 3 ? "Food" : "Car", i % 2 ? "2024-03-05" : "2024-02-11", 100 + i % 7,
                                      i % 5 ? "Cash" : "Visa"));
        // Montant holds units, so 12000000 is 1200.00.
        db.exec("INSERT INTO Revenus (Source, Description, DateRevenus, Montant) VALUES ('Salary', NULL, "
                "'2024-03-01', 12000000)");
        seed.commit();
    }

    QString path(const QString& name = QStringLiteral("budget.bgd")) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Database db;
};

// A command to run: what labels the trace, and name is the step name the journal must show for it.
struct Command {
    const char* what;
    std::function<void(UndoJournalTest&, Database&)> run;
    QString name;
};

} // namespace

TEST_F(UndoJournalTest, EachCommandIsOneNamedStepThatUndoAndRedoReturnExactly)
{
    // The bank file is created only on the first call, with three Food expenses, so the import
    // always finds the same file.
    const auto source = [](UndoJournalTest& test) {
        const QString file = test.path("bank.bgd");
        if (!QFile::exists(file)) {
            Database other = createBudget(file);
            for (int i = 0; i < 3; ++i)
                insertExpense(other, expense("Food", "2024-04-01", 999 + i, "Cash"));
        }
        return file;
    };
    // The commands run in this order on one budget, each starting from the state the previous
    // one's redo left; rename makes Groceries, which merge then needs.
    const std::vector<Command> commands = {
        {"save", [](auto&, Database& db) { saveExpense(db, expense("Food", "2024-03-09", 1250)); },
         "save of 12.50 in Food"},
        {"modify",
         [](auto&, Database& db) {
             const UndoStep step(db, "modification of 1.00 in Car");
             Savepoint savepoint(db);
             // Row i = 0 of the seed: Car, 2024-02-11, 100 cents, Visa; deleteUnchangedExpense
             // must find it with exactly these values.
             FoundExpense old{};
             old.category = "Car";
             old.purchaseDate = QDate(2024, 2, 11);
             old.amount = Money::fromCents(100);
             old.mode = "Visa";
             old.store = "Store";
             // ASSERT_TRUE inside the lambda leaves only the lambda, not the test.
             ASSERT_TRUE(deleteUnchangedExpense(db, old));
             insertExpense(db, expense("Car", "2024-02-12", 5000));
             savepoint.release();
         },
         "modification of 1.00 in Car"},
        {"erase one", [](auto&, Database& db) { eraseExpenses(db, 1); }, "erase of 1 expense"},
        {"erase 500", [](auto&, Database& db) { eraseExpenses(db, 500); }, "erase of 500 expenses"},
        {"add category", [](auto&, Database& db) { addCategory(db, "Rent"); }, "addition of the category Rent"},
        {"erase category", [](auto&, Database& db) { deleteCategory(db, "Car"); }, "erase of the category Car"},
        {"add mode", [](auto&, Database& db) { addMode(db, "Cheque"); }, "addition of the payment mode Cheque"},
        {"erase mode", [](auto&, Database& db) { deleteMode(db, "Visa"); }, "erase of the payment mode Visa"},
        {"rename", [](auto&, Database& db) { renameCategory(db, "Food", "Groceries", std::nullopt); },
         "rename of Food to Groceries"},
        {"merge", [](auto&, Database& db) { renameCategory(db, "Groceries", "rent", MonthYear{3, 2024}); },
         "merge of Groceries into Rent"},
        {"manual planning",
         [](auto&, Database& db) {
             const UndoStep step(db, "manual planning of Food");
             Transaction transaction(db);
             updatePlanning(db, {"Food", Money::fromCents(100000), Money::fromCents(150000), QString("Careful"),
                                 std::nullopt});
             writePlanningSnapshot(db, {3, 2024});
             transaction.commit();
         },
         "manual planning of Food"},
        {"automatic planning",
         [](auto&, Database& db) {
             const UndoStep step(db, "automatic planning of March 2024");
             Transaction transaction(db);
             for (const CategorySpending& spent : monthSpendingByCategory(db, {3, 2024}))
                 setPlanningAmounts(db, spent.category, spent.total, spent.total);
             writePlanningSnapshot(db, {3, 2024});
             transaction.commit();
         },
         "automatic planning of March 2024"},
        {"income save",
         [](auto&, Database& db) {
             // No transaction here; the single insert is the whole step.
             const UndoStep step(db, "save of the income 50.00 from Gift");
             db.prepare("INSERT INTO Revenus (Source, DateRevenus, Montant) VALUES ('Gift', '2024-03-02', 500000)").run();
         },
         "save of the income 50.00 from Gift"},
        {"income delete", [](auto&, Database& db) { db.exec("DELETE FROM Revenus WHERE Source = 'Salary'"); },
         "change of income"},
        {"import", [source](auto& test, Database& db) { importExpenses(db, source(test)); },
         "import of 3 expenses from bank.bgd"},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.what);
        const QStringList before = valueDump(db);
        command.run(*this, db);
        const QStringList after = valueDump(db);
        // A command that changes nothing leaves no step, so the checks below would test the wrong
        // step.
        ASSERT_FALSE(before == after) << "the command changed nothing";
        ASSERT_TRUE(nextUndo(db));
        EXPECT_EQ(nextUndo(db)->name, command.name);
        // A new command leaves nothing to redo.
        EXPECT_FALSE(nextRedo(db));

        EXPECT_EQ(undoLastStep(db), command.name);
        // Undo must bring back every value and stored type, not just the row count.
        EXPECT_TRUE(valueDump(db) == before);
        ASSERT_TRUE(nextRedo(db));
        EXPECT_EQ(nextRedo(db)->name, command.name);

        EXPECT_EQ(redoNextStep(db), command.name);
        // After the redo the budget is back to after, which is where the next command starts.
        EXPECT_TRUE(valueDump(db) == after);
        EXPECT_FALSE(nextRedo(db));
    }
}

TEST_F(UndoJournalTest, UndoAndRedoAnnounceWhatTheyChange)
{
    renameMode(db, "Visa", "Card");
    // The spy is created after the rename, so it counts only the notices of undo and redo.
    QSignalSpy spy(&db.notices(), &ChangeNotifier::changed);
    undoLastStep(db);
    ASSERT_EQ(spy.count(), 1);
    const Changes undone = spy.at(0).at(0).value<Changes>();
    // Renaming a mode touches the mode column of expenses as well as the names, but no income.
    EXPECT_TRUE(undone & Change::Expenses);
    EXPECT_TRUE(undone & Change::Names);
    EXPECT_FALSE(undone & Change::Income);
    redoNextStep(db);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(UndoJournalTest, ThreeHundredRandomCommandsUndoneAndRedoneWhole)
{
    // A fixed seed makes the 300 commands the same on every run.
    std::mt19937 random(24);
    std::vector<QStringList> dumps{valueDump(db)};
    const QStringList categories = {"Food", "Car", "Rent", "Toys"};
    for (int i = 0; i < 300; ++i) {
        const QString category = categories[int(random() % categories.size())];
        try {
            switch (random() % 7) {
            case 0:
            case 1:
                saveExpense(db, expense(category, "2024-03-01", qint64(random() % 10000)));
                break;
            case 2:
                eraseExpenses(db, int(random() % 4) + 1);
                break;
            case 3:
                addCategory(db, category);
                break;
            case 4:
                deleteCategory(db, category);
                break;
            case 5:
                renameCategory(db, category, categories[int(random() % categories.size())], std::nullopt);
                break;
            default:
                setPlanningAmounts(db, category, Money::fromCents(qint64(random() % 500)), std::nullopt);
            }
        } catch (const NameConflict&) {
        }
        dumps.push_back(valueDump(db));
    }
    int undone = 0;
    while (nextUndo(db)) {
        undoLastStep(db);
        ++undone;
    }
    // At most UndoStepLimit steps are kept, so undoing everything may stop short of the seeded
    // state.
    EXPECT_GT(undone, 50);
    EXPECT_LE(undone, UndoStepLimit);
    // Commands that changed nothing are no step: find the state undone to.
    const QStringList start = valueDump(db);
    std::size_t reached = dumps.size() - 1;
    // Walks back from the newest state to the latest one equal to where undo stopped; commands
    // that changed nothing lie between without steps, so at least undone commands separate the two
    // states.
    while (reached > 0 && dumps[reached] != start)
        --reached;
    EXPECT_TRUE(dumps[reached] == start);
    EXPECT_GE(dumps.size() - 1 - reached, std::size_t(undone));
    while (nextRedo(db))
        redoNextStep(db);
    // Redoing every step must give the state after the last command exactly.
    EXPECT_TRUE(valueDump(db) == dumps.back());
}

TEST_F(UndoJournalTest, AnErasedRowComesBackBesideTheOneThatTookItsRowid)
{
    for (bool compactedAndReopened : {false, true}) {
        SCOPED_TRACE(compactedAndReopened ? "after compaction and reopening" : "as it is");
        eraseExpenses(db, 1);
        const QStringList erased = valueDump(db);
        // The first pass only closes the budget; the second compacts the file through a temporary
        // file and reopens it before the outside insert.
        if (compactedAndReopened) {
            ASSERT_TRUE(CompactBudget(db, path(), path("compact.tmp")));
            db = openBudget(path());
        } else {
            db.close();
        }
        // Another program saves an expense: it takes the erased rowid.
        runSql(path(), "INSERT INTO \"Dépenses\" VALUES ('Toys', '2024-05-01', 77700, 'Cash', NULL, NULL, NULL)");
        db = openBudget(path());
        ASSERT_EQ(nextUndo(db)->name, "erase of 1 expense");
        undoLastStep(db);
        const QStringList now = valueDump(db);
        // The restored row and the outside row are both there: two rows more than after the erase.
        EXPECT_EQ(now.size(), erased.size() + 2);
        EXPECT_TRUE(now.contains("Dépenses|3:Toys|3:2024-05-01|1:77700|3:Cash|5:|5:|5:"));
    }
}

TEST_F(UndoJournalTest, UndoRefusesWhenARowMovedOnAndChangesNothing)
{
    saveExpense(db, expense("Food", "2024-03-09", 1250));
    db.close();
    // The saved 12.50 is stored as 125000 units; another program changes it, so undoing the save
    // no longer finds the row it added.
    runSql(path(), "UPDATE \"Dépenses\" SET Montant = 9900 WHERE Montant = 125000");
    db = openBudget(path());
    const QStringList before = valueDump(db);
    try {
        undoLastStep(db);
        FAIL() << "the undo was done";
    } catch (const UndoRefused& refusal) {
        // The refusal names both the row that moved on and the step it blocks.
        EXPECT_TRUE(refusal.description().contains("the expense Food, 2024-03-09, 12.50, Cash, Store"))
            << refusal.description().toStdString();
        EXPECT_TRUE(refusal.description().contains("save of 12.50 in Food")) << refusal.description().toStdString();
    }
    // A refused undo changes no row and keeps the step at the top.
    EXPECT_TRUE(valueDump(db) == before);
    EXPECT_EQ(nextUndo(db)->name, "save of 12.50 in Food") << "the step stays";

    // A category added again since its erase cannot come back twice.
    deleteCategory(db, "Car");
    db.close();
    // The category name is compared without regard to case, so CAR takes the place Car would come
    // back into, and undoing its erase is refused.
    runSql(path(), "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('CAR')");
    db = openBudget(path());
    const QStringList again = valueDump(db);
    EXPECT_THROW(undoLastStep(db), UndoRefused);
    EXPECT_TRUE(valueDump(db) == again);
}

TEST_F(UndoJournalTest, ANewCommandAfterAnUndoDropsTheRedoSteps)
{
    addMode(db, "Cheque");
    undoLastStep(db);
    ASSERT_TRUE(nextRedo(db));
    addMode(db, "Card");
    // Adding Card after the undo drops the redo of Cheque.
    EXPECT_FALSE(nextRedo(db));
    EXPECT_EQ(nextUndo(db)->name, "addition of the payment mode Card");
    // A rolled-back command is no step.
    EXPECT_THROW(addMode(db, "CARD"), NameConflict);
    EXPECT_EQ(nextUndo(db)->name, "addition of the payment mode Card");
}

TEST_F(UndoJournalTest, TheJournalStaysWithinItsBounds)
{
    for (int i = 0; i < UndoStepLimit + 30; ++i)
        addMode(db, QStringLiteral("Mode %1").arg(i));
    // size is summed across all kept steps to compare with the file size.
    Statement steps = db.prepare("SELECT count(*), sum(size) FROM budgora_undo_steps");
    steps.next();
    EXPECT_LE(steps.integer(0), UndoStepLimit);
    Statement pages = db.prepare("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
    pages.next();
    // Both bounds hold at once: no more than UndoStepLimit steps, and their total size within
    // UndoShareOfFile of the file's bytes.
    EXPECT_LE(double(steps.integer(1)), double(pages.integer(0)) * UndoShareOfFile);
    // The oldest steps are dropped, never the newest: the last of the UndoStepLimit + 30 additions
    // is still next to undo.
    EXPECT_EQ(nextUndo(db)->name, QStringLiteral("addition of the payment mode Mode %1").arg(UndoStepLimit + 29));
}

TEST_F(UndoJournalTest, TheBoundsHoldForLargeStepsAndForStepsOfAnotherConnection)
{
    struct Case {
        const char* what;
        int commands;
        std::function<void(Database& db, Database& other, int i)> run;
    };
    const std::vector<Case> cases = {
        // Each rename writes every expense of the category twice over: the
        // share of the file is the bound that drops steps.
        {"large steps", 40,
         [](Database& db, Database&, int i) {
             // Even turns rename Food to Meals and odd turns rename it back, so every turn moves
             // the same 400 expenses.
             renameCategory(db, i % 2 ? "Meals" : "Food", i % 2 ? "Food" : "Meals", std::nullopt);
         }},
        // Each connection adds steps the other does not know of.
        {"two connections", UndoStepLimit + 30,
         [](Database& db, Database& other, int i) {
             addMode(i % 2 ? other : db, QStringLiteral("Mode %1").arg(i));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from a fresh file: the old one is closed and removed, then SetUp seeds
        // a new one, and a second connection is opened on it.
        db.close();
        QFile::remove(path());
        SetUp();
        Database other = openBudget(path());
        for (int i = 0; i < test.commands; ++i)
            test.run(db, other, i);
        Statement steps = db.prepare("SELECT count(*), sum(size), max(step) FROM budgora_undo_steps");
        steps.next();
        EXPECT_LE(steps.integer(0), UndoStepLimit);
        // Fewer steps than commands shows old steps were dropped; more than one shows they were
        // not all dropped.
        EXPECT_LT(steps.integer(0), test.commands) << "the oldest steps went";
        EXPECT_GT(steps.integer(0), 1);
        Statement pages = db.prepare("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
        pages.next();
        EXPECT_LE(double(steps.integer(1)), double(pages.integer(0)) * UndoShareOfFile);
        // db's next undo must be the step with the highest id in the table, even when another
        // connection also writes steps.
        EXPECT_EQ(nextUndo(db)->id, steps.integer(2)) << "the newest step stays";
    }
}

TEST_F(UndoJournalTest, SmallStepsKeepTheirRowsInTheirOwnRowAndLargeOnesInPartsBothUndoExactly)
{
    const QStringList start = valueDump(db);
    saveExpense(db, expense("Food", "2024-03-09", 1250));
    const QStringList saved = valueDump(db);
    eraseExpenses(db, 500);
    const QStringList erased = valueDump(db);
    // The two newest steps, newest first: whether the step keeps its data in its own row and how
    // many parts it has in budgora_undo_parts.
    Statement where = db.prepare("SELECT data IS NOT NULL, (SELECT count(*) FROM budgora_undo_parts p "
                                 "WHERE p.step = s.step) FROM budgora_undo_steps s ORDER BY step DESC LIMIT 2");
    ASSERT_TRUE(where.next());
    EXPECT_EQ(where.integer(0), 0) << "the erase of 500 expenses is in parts";
    EXPECT_GT(where.integer(1), 0);
    ASSERT_TRUE(where.next());
    EXPECT_EQ(where.integer(0), 1) << "the save is in its own row";
    EXPECT_EQ(where.integer(1), 0);
    where.reset();

    // Reopening the file shows that both forms of step are read back from the file.
    db = openBudget(path());
    undoLastStep(db);
    EXPECT_TRUE(valueDump(db) == saved);
    undoLastStep(db);
    EXPECT_TRUE(valueDump(db) == start);
    redoNextStep(db);
    EXPECT_TRUE(valueDump(db) == saved);
    redoNextStep(db);
    EXPECT_TRUE(valueDump(db) == erased);
}

TEST_F(UndoJournalTest, AJournalOfAnEarlierFormatStillUndoesAfterTheUpgrade)
{
    // Version 2: steps keep every change in parts.
    const BudgetFormat earlier({{1, undoJournalStatements()}, {2, bankImportTableStatements()}});
    const QString file = path("earlier.bgd");
    {
        // The inner scope closes this connection before the file is opened and upgraded.
        Database old = createBudget(file, earlier);
        addCategory(old, "Food");
        addMode(old, "Cash");
        saveExpense(old, expense("Food", "2024-03-09", 1250));
    }
    Database upgraded = openBudget(file);
    EXPECT_EQ(formatVersion(upgraded), BudgetFormat::current().latestVersion());
    Statement inParts = upgraded.prepare("SELECT count(*) FROM budgora_undo_steps WHERE data IS NULL");
    inParts.next();
    // The three earlier steps, the category, the mode and the save, stay in parts after the
    // upgrade.
    EXPECT_EQ(inParts.integer(0), 3);
    inParts.reset();
    const QStringList saved = valueDump(upgraded);
    saveExpense(upgraded, expense("Food", "2024-03-10", 700));
    const QStringList savedAgain = valueDump(upgraded);

    ASSERT_EQ(nextUndo(upgraded)->name, "save of 7.00 in Food");
    undoLastStep(upgraded);
    EXPECT_TRUE(valueDump(upgraded) == saved);
    // After the upgrade, a step in the new form and an old one in parts both undo and redo in
    // turn.
    ASSERT_EQ(nextUndo(upgraded)->name, "save of 12.50 in Food");
    undoLastStep(upgraded);
    const QStringList before = valueDump(upgraded);
    EXPECT_FALSE(before == saved);
    EXPECT_FALSE(before.join('\n').contains("2024-03-09"));
    redoNextStep(upgraded);
    redoNextStep(upgraded);
    EXPECT_TRUE(valueDump(upgraded) == savedAgain);
}

TEST_F(UndoJournalTest, FilesOfOtherToolsAndReadOnlyOpeningsHaveNoJournal)
{
    const QString foreign = path("foreign.bgd");
    runSql(foreign, testing_support::ForeignBudgetSchema);
    runSql(foreign, "INSERT INTO Mode VALUES ('Cash')");
    // The file's bytes are kept to show that opening it for reading writes nothing.
    const QByteArray bytes = testing_support::fileBytes(foreign);
    {
        Database reading = openBudgetForReading(foreign);
        EXPECT_FALSE(nextUndo(reading));
        // Version 0 marks a file with no format of this program.
        EXPECT_EQ(formatVersion(reading), 0);
    }
    EXPECT_EQ(testing_support::fileBytes(foreign), bytes) << "reading wrote";
    Database writing = openBudget(foreign);
    // The file has no step at first even when opened for writing; the first command there makes
    // one.
    EXPECT_FALSE(nextUndo(writing));
    addMode(writing, "Visa");
    EXPECT_EQ(nextUndo(writing)->name, "addition of the payment mode Visa");
}

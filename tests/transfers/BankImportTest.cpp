// Bank-statement imports against a budget: what is already there, what may
// be an expense entered by hand, what was erased since, the rules and
// presets learned; then the preview window, driven as the person would.
#include "support/FakeWorkspace.h"
#include "support/Fixtures.h"

#include "budget/Categories.h"
#include "budget/Expenses.h"
#include "budget/Modes.h"
#include "budget/UndoJournal.h"
#include "platform/Session.h"
#include "transfers/BankImport.h"
#include "transfers/BankImportModel.h"
#include "transfers/BankImportWindow.h"
#include "transfers/BankMatching.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using budget::Money;
using testing_support::ScriptedDialogs;
using testing_support::TempAppDir;
using transfers::ClassifiedLine;
using transfers::LineClass;
using transfers::StatementLine;

namespace {

// Builds one statement line for the import tests. The amount is in cents, and its sign decides the
// kind: negatives are imported as expenses and positives as incomes. Every line gets account
// "ACC-1", the same account importTicked passes, so a mode remembered by an import is remembered
// for that account.
StatementLine line(QDate date, qint64 cents, const char* payee, const char* bankId = "")
{
    StatementLine l;
    l.date = date;
    l.amount = Money::fromCents(cents);
    l.payee = QString::fromUtf8(payee);
    l.bankId = QString::fromUtf8(bankId);
    l.accountId = QStringLiteral("ACC-1");
    return l;
}

// Keeps only the classes, in order, so one EXPECT_EQ can compare a whole classification at once.
QList<LineClass> classesOf(const QList<ClassifiedLine>& lines)
{
    QList<LineClass> classes;
    for (const ClassifiedLine& l : lines)
        classes << l.lineClass;
    return classes;
}

// Steps to the first row and returns its first column, so the SQL must yield a single integer,
// such as a count or a sum.
qint64 count(const budget::Database& db, const char* sql)
{
    budget::Statement statement = db.prepare(QString::fromUtf8(sql));
    statement.next();
    return statement.integer(0);
}

class BankImportTest : public ::testing::Test {
protected:
    // Each test starts from a new budget file in its own temporary folder. It holds the categories
    // Food and Rent and the payment mode Card, which the imports below name.
    void SetUp() override
    {
        testing_support::openNewBudget(session, app.file(QStringLiteral("home.bgd")));
        budget::addCategory(session.db, QStringLiteral("Food"));
        budget::addCategory(session.db, QStringLiteral("Rent"));
        budget::addMode(session.db, QStringLiteral("Card"));
    }

    // Imports every line whose class ticks it, as Confirm does with the proposals left.
    transfers::ImportCounts importTicked(const QList<ClassifiedLine>& lines, const QString& category = QStringLiteral("Food"))
    {
        // Mode and account are fixed, so every written line is filed under Card for "ACC-1".
        transfers::ImportChoices choices;
        choices.mode = QStringLiteral("Card");
        choices.account = QStringLiteral("ACC-1");
        // Only New lines become rows; already imported, erased and possibly matching lines are
        // left out, like unticked rows.
        for (const ClassifiedLine& l : lines)
            if (l.lineClass == LineClass::New)
                choices.rows << transfers::ImportRow{l, category, l.line.payee, l.line.memo};
        // writeImportRows runs inside an open transaction, which is committed only after it
        // returns, so every row of one call is written together.
        budget::Transaction transaction(session.db);
        const transfers::ImportCounts counts = transfers::writeImportRows(session.db, choices);
        transaction.commit();
        return counts;
    }

    QList<ClassifiedLine> classify(const QList<StatementLine>& lines)
    {
        // Classification reads what the session's budget already holds, so its result depends on
        // every import made before it in the same test.
        return transfers::classifyLines(session.db, lines);
    }

    // Members are built in declaration order and destroyed in reverse, so the session is closed
    // before the temporary folder that holds its file is removed.
    TempAppDir app;
    ScriptedDialogs dialogs;
    platform::Session session;
};

// Every date in these tests is an offset from this day, so gaps such as two or four days can be
// read directly from the calls.
const QDate Jan5(2024, 1, 5);

TEST_F(BankImportTest, TheSameStatementTwiceGivesNothingNew)
{
    // The bakery and grocer lines share bank id "A1" but differ in amount; the salary and kiosk
    // lines have no id at all.
    const QList<StatementLine> file = {line(Jan5, -1250, "Bakery", "A1"), line(Jan5, -4000, "Grocer", "A1"),
                                       line(Jan5.addDays(1), 150000, "Employer"), line(Jan5, -300, "Kiosk")};
    const QList<ClassifiedLine> first = classify(file);
    // On an empty budget nothing can match, so all four lines are New.
    EXPECT_EQ(classesOf(first), QList<LineClass>(4, LineClass::New));
    const transfers::ImportCounts counts = importTicked(first);
    // Three negative amounts give three expenses, and the one positive amount gives one income.
    EXPECT_EQ(counts.expenses, 3);
    EXPECT_EQ(counts.incomes, 1);
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM \"Dépenses\" WHERE \"ModePaiement\" = 'Card'"), 3);
    // The 1500.00 salary, 150000 cents, is stored as 15000000, which is one hundred times its
    // cents.
    EXPECT_EQ(count(session.db, "SELECT sum(\"Montant\") FROM \"Revenus\""), 15000000);
    // Reading the same file again finds each of the four lines already recorded.
    EXPECT_EQ(classesOf(classify(file)), QList<LineClass>(4, LineClass::AlreadyImported));
}

TEST_F(BankImportTest, OverlappingStatementsAndIdenticalLinesAreCounted)
{
    // The two identical Coffee lines have no bank id, and both are imported, so the budget records
    // two of them.
    importTicked(classify({line(Jan5, -500, "Coffee"), line(Jan5, -500, "Coffee"), line(Jan5, -900, "Lunch", "X1")}));
    // The next month's file repeats the last days of the first one.
    const QList<ClassifiedLine> next = classify({line(Jan5, -500, "Coffee"), line(Jan5, -500, "Coffee"),
                                                 line(Jan5, -500, "Coffee"), line(Jan5, -900, "Lunch", "X1"),
                                                 line(Jan5.addDays(30), -900, "Lunch", "X2")});
    // The later file holds three Coffee lines. Two of them match the two recorded, and the third
    // is New, so identical lines are counted rather than merged. Lunch "X1" is unchanged, while
    // "X2" is thirty days later with a new id.
    EXPECT_EQ(classesOf(next), (QList<LineClass>{LineClass::AlreadyImported, LineClass::AlreadyImported, LineClass::New,
                                                 LineClass::AlreadyImported, LineClass::New}));
    // A bank that gives one id to two bookings: the amount tells them apart.
    EXPECT_EQ(classify({line(Jan5, -901, "Lunch", "X1")}).first().lineClass, LineClass::New);
}

TEST_F(BankImportTest, AnExpenseEnteredByHandNearbyIsAPossibleMatch)
{
    // Hand-entered expenses hold a positive amount. This one is 12.50 at Bakery, two days before
    // Jan5.
    budget::insertExpense(session.db, {QStringLiteral("Food"), Jan5.addDays(-2), Money::fromCents(1250),
                                       QStringLiteral("Card"), QStringLiteral("croissants"), QStringLiteral("Bakery"), {}});
    const QList<ClassifiedLine> lines =
        classify({line(Jan5, -1250, "BAKERY 123"), line(Jan5.addDays(4), -1250, "BAKERY 123"), line(Jan5, 1250, "Refund")});
    EXPECT_EQ(classesOf(lines), (QList<LineClass>{LineClass::PossibleMatch, LineClass::New, LineClass::New}));
    // A possible match carries the expense it resembles, so the preview can show its store and
    // date.
    ASSERT_TRUE(lines[0].match);
    EXPECT_EQ(lines[0].match->store, QStringLiteral("Bakery"));
    EXPECT_EQ(lines[0].match->date, Jan5.addDays(-2));
    // The preview leaves it unticked, the new lines ticked.
    transfers::BankImportModel model(lines, QStringLiteral("YYYY-MM-DD"), QLatin1Char('.'));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole), Qt::Checked);
}

TEST_F(BankImportTest, AnImportedExpenseErasedSinceIsOfferedAgain)
{
    const QList<StatementLine> file = {line(Jan5, -1250, "Bakery", "A1"), line(Jan5, -700, "Kiosk")};
    importTicked(classify(file));
    // Montant 125000 is the bakery line's -1250 cents as stored, so only that expense is erased
    // and the kiosk expense stays.
    session.db.exec(QStringLiteral("DELETE FROM \"Dépenses\" WHERE \"Montant\" = 125000"));
    const QList<ClassifiedLine> again = classify(file);
    // The bakery line is still known from the first import, but its expense is gone, so it is
    // offered as ErasedEarlier rather than New.
    EXPECT_EQ(classesOf(again), (QList<LineClass>{LineClass::ErasedEarlier, LineClass::AlreadyImported}));
    // Imported again, it is recorded once, not twice.
    transfers::ImportChoices choices;
    choices.mode = QStringLiteral("Card");
    choices.rows << transfers::ImportRow{again[0], QStringLiteral("Food"), QStringLiteral("Bakery"), QString()};
    budget::Transaction transaction(session.db);
    transfers::writeImportRows(session.db, choices);
    transaction.commit();
    EXPECT_EQ(classesOf(classify(file)), QList<LineClass>(2, LineClass::AlreadyImported));
    // Two rows, one for each statement line: writing the erased line again does not add a third.
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM budgora_bank_lines"), 2);
}

TEST_F(BankImportTest, ChoicesAreLearnedAndPresetsPickedByTheirHeader)
{
    // The landlord payment is filed under Rent, and Rent is what the next import should propose.
    importTicked(classify({line(Jan5, -80000, "Landlord Ltd")}), QStringLiteral("Rent"));
    // The payee differs only in letter case and spacing, and it still finds the learned category
    // and the store as it was first written.
    const QList<ClassifiedLine> next = classify({line(Jan5.addMonths(1), -80000, "LANDLORD  ltd")});
    EXPECT_EQ(next.first().proposedCategory, QStringLiteral("Rent"));
    EXPECT_EQ(next.first().proposedStore, QStringLiteral("Landlord Ltd"));
    // The mode is remembered for the account that was imported, and an account never imported has
    // no remembered mode.
    EXPECT_EQ(transfers::rememberedMode(session.db, QStringLiteral("ACC-1")), QStringLiteral("Card"));
    EXPECT_TRUE(transfers::rememberedMode(session.db, QStringLiteral("other")).isEmpty());

    // Column numbers point into the header below: payee is "Wer" (0), date is "Wann" (1), amount
    // is "Wieviel" (3), and "Was" (2) is left unused.
    transfers::CsvColumns columns;
    columns.date = 1;
    columns.amount = 3;
    columns.payee = 0;
    const QStringList header = {QStringLiteral("Wer"), QStringLiteral("Wann"), QStringLiteral("Was"), QStringLiteral("Wieviel")};
    transfers::savePreset(session.db, QStringLiteral("My bank"), header, columns);
    // The header matches the saved one except for letter case, and the preset is still found with
    // its name and columns.
    const std::optional<transfers::CsvPreset> found =
        transfers::presetForHeader(session.db, {QStringLiteral("wer"), QStringLiteral("WANN"), QStringLiteral("Was"), QStringLiteral("Wieviel")});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("My bank"));
    EXPECT_EQ(found->columns, columns);
    // A header with fewer columns than the saved one finds no preset.
    EXPECT_FALSE(transfers::presetForHeader(session.db, {QStringLiteral("Wer"), QStringLiteral("Wann")}));
}

// ---------------------------------------------------------------- the window

class BankImportWindowTest : public BankImportTest {
protected:
    // The QFile closes when the function returns, so the bytes are on disk before the import opens
    // the returned path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = app.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Each call is one whole import through a fresh workspace. It takes the file answer queued
    // beforehand and, if the preview opens, the queued modal handler.
    void run()
    {
        testing_support::FakeWorkspace workspace(session);
        transfers::importBankStatement(workspace, session);
    }

    // Two expenses and one income, in ISO dates with a dot as decimal separator. The grocer's memo
    // is empty.
    const QByteArray csv = "Date,Payee,Memo,Amount\n"
                           "2024-01-05,Bakery,croissants,-12.50\n"
                           "2024-01-06,Employer,January,2000.00\n"
                           "2024-01-07,Grocer,,-40.00\n";
};

QPushButton* button(QDialog& window, const char* name)
{
    // Buttons are looked up by object name. A name that is not found gives a null pointer.
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST_F(BankImportWindowTest, ConfirmWritesTheTickedLinesAndTellsWhatWasDone)
{
    // The file dialog answers with the path of the CSV just written.
    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("statement.csv"), csv));
    QStringList hooksCalled;
    // The handler drives the preview while it is modal, and its return value stands for the
    // dialog's result.
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("Lines"));
        EXPECT_EQ(grid->model()->rowCount(), 3);
        // Confirm refuses expenses without a payment mode or a category.
        QTest::mouseClick(button(window, "Confirm"), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(dialogs.last()->text.contains(QStringLiteral("payment mode")));
        window.findChild<QComboBox*>(QStringLiteral("Mode"))->setCurrentText(QStringLiteral("Card"));
        QTest::mouseClick(button(window, "Confirm"), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(dialogs.last()->text.contains(QStringLiteral("Choose the category")));
        // The person chooses one for the bakery and leaves the grocer out.
        grid->model()->setData(grid->model()->index(0, transfers::BankImportModel::Category), QStringLiteral("Food"));
        grid->model()->setData(grid->model()->index(2, transfers::BankImportModel::Ticked), Qt::Unchecked,
                               Qt::CheckStateRole);
        // A preset name given here is saved with the columns when the import is confirmed.
        window.findChild<QLineEdit*>(QStringLiteral("PresetName"))->setText(QStringLiteral("Simple bank"));
        QTest::mouseClick(button(window, "Confirm"), Qt::LeftButton);
        return window.result();
    });
    // A backup before anything is written; the import is one undo step.
    session.backupHook = [&](const QString& command) {
        EXPECT_FALSE(session.db.inTransaction());
        hooksCalled << command;
    };
    run();
    // The hook captures locals by reference, and the session outlives this test body, so the hook
    // is cleared before they can go out of scope.
    session.backupHook = {};
    EXPECT_EQ(hooksCalled, QStringList{QStringLiteral("bank import")});
    ASSERT_TRUE(budget::nextUndo(session.db).has_value());
    // The undo step counts the two written lines, not the three in the file.
    EXPECT_EQ(budget::nextUndo(session.db)->name, QStringLiteral("import of 2 lines from statement.csv"));
    EXPECT_EQ(dialogs.last()->text,
              QStringLiteral("1 expense and 1 income were added. 1 line was skipped: 1 new line unticked."));
    // The bakery line keeps its payee as store and its memo as description. Its 12.50 is stored as
    // 125000.
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM \"Dépenses\" WHERE \"Catégorie\" = 'Food' AND \"Commerce\" = "
                                "'Bakery' AND \"Description\" = 'croissants' AND \"Montant\" = 125000"),
              1);
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM \"Revenus\" WHERE \"Source\" = 'Employer'"), 1);
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM budgora_bank_presets WHERE name = 'Simple bank'"), 1);

    // The same file again: the written lines are already imported, the
    // grocer is new, and the preset is named.
    dialogs.fileAnswers.push_back(app.file(QStringLiteral("statement.csv")));
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        // The modal is a BankImportWindow, which gives direct access to the classified lines.
        auto& model = static_cast<transfers::BankImportWindow&>(window).model();
        EXPECT_EQ(model.line(0).lineClass, LineClass::AlreadyImported);
        EXPECT_EQ(model.line(1).lineClass, LineClass::AlreadyImported);
        EXPECT_EQ(model.line(2).lineClass, LineClass::New);
        // The header matches the preset saved by the first run, so its name is filled in again,
        // and Card comes back as the remembered mode.
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("PresetName"))->text(), QStringLiteral("Simple bank"));
        EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("Mode"))->currentText(), QStringLiteral("Card"));
        QTest::mouseClick(button(window, "Cancel"), Qt::LeftButton);
        return window.result();
    });
    run();
}

TEST_F(BankImportWindowTest, ColumnsChosenByThePersonAreSavedAsAPresetAndPickedNextTime)
{
    // Semicolons, day-first dotted dates and a comma as decimal separator. The header does not
    // name its columns in words the reader can place.
    const QByteArray file = "When;Who;What;How much\n13.01.2024;Bakery;bread and cake;-2,50\n";
    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("mine.csv"), file));
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        auto& preview = static_cast<transfers::BankImportWindow&>(window);
        // With no recognised payee column, the longest text, "bread and cake", is taken as the
        // payee until the person chooses.
        EXPECT_EQ(preview.model().line(0).line.payee, QStringLiteral("bread and cake")) << "the longest text";
        window.findChild<QComboBox*>(QStringLiteral("Column_payee"))->setCurrentText(QStringLiteral("Who"));
        window.findChild<QComboBox*>(QStringLiteral("Column_memo"))->setCurrentText(QStringLiteral("What"));
        // ReadAgain parses the file again with the chosen columns, so the payee and memo change
        // places.
        QTest::mouseClick(button(window, "ReadAgain"), Qt::LeftButton);
        EXPECT_EQ(preview.model().line(0).line.payee, QStringLiteral("Bakery"));
        EXPECT_EQ(preview.model().line(0).line.memo, QStringLiteral("bread and cake"));
        window.findChild<QLineEdit*>(QStringLiteral("PresetName"))->setText(QStringLiteral("Mine"));
        window.findChild<QComboBox*>(QStringLiteral("Mode"))->setCurrentText(QStringLiteral("Card"));
        preview.model().setData(preview.model().index(0, transfers::BankImportModel::Category), QStringLiteral("Food"));
        QTest::mouseClick(button(window, "Confirm"), Qt::LeftButton);
        return window.result();
    });
    run();
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM \"Dépenses\" WHERE \"Commerce\" = 'Bakery'"), 1);

    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("mine2.csv"), "When;Who;What;How much\n14.02.2024;Grocer;milk;-1,00\n"));
    // The second file has the same header, so the preset "Mine" is picked and its columns are
    // applied without asking.
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        auto& preview = static_cast<transfers::BankImportWindow&>(window);
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("PresetName"))->text(), QStringLiteral("Mine"));
        EXPECT_EQ(preview.model().line(0).line.payee, QStringLiteral("Grocer"));
        EXPECT_EQ(preview.model().line(0).line.memo, QStringLiteral("milk"));
        EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("Column_memo"))->currentText(), QStringLiteral("What"));
        // Returning Rejected closes the preview without pressing a button, and nothing is
        // imported.
        return int(QDialog::Rejected);
    });
    run();
}

TEST_F(BankImportWindowTest, UndoRemovesExactlyTheImport)
{
    // This expense is entered by hand with the same date, amount and mode as the bakery line in
    // the CSV.
    session.db.exec(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                                   "VALUES ('Food', '2024-01-05', 125000, 'Card')")); // the same as a line, by hand
    // Both counts are packed into one number, expenses times 1000 plus incomes. This holds while
    // there are fewer than 1000 incomes.
    const auto contents = [&] {
        return count(session.db, "SELECT count(*) FROM \"Dépenses\"") * 1000 +
               count(session.db, "SELECT count(*) FROM \"Revenus\"");
    };
    const qint64 before = contents();
    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("statement.csv"), csv));
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("Lines"));
        window.findChild<QComboBox*>(QStringLiteral("Mode"))->setCurrentText(QStringLiteral("Card"));
        // Rows 0 and 2 are ticked and given a category explicitly, so all three lines are imported
        // whatever the preview proposed for them.
        for (const int row : {0, 2}) {
            grid->model()->setData(grid->model()->index(row, transfers::BankImportModel::Category), QStringLiteral("Food"));
            grid->model()->setData(grid->model()->index(row, transfers::BankImportModel::Ticked), Qt::Checked,
                                   Qt::CheckStateRole);
        }
        QTest::mouseClick(button(window, "Confirm"), Qt::LeftButton);
        return window.result();
    });
    run();
    // Two new expenses add 2000 and one income adds 1.
    EXPECT_EQ(contents(), before + 2000 + 1);
    EXPECT_EQ(budget::undoLastStep(session.db), QStringLiteral("import of 3 lines from statement.csv"));
    // One undo removes all three imported lines and nothing else.
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(count(session.db, "SELECT count(*) FROM \"Dépenses\" WHERE DateAchat = '2024-01-05'"), 1)
        << "the expense entered by hand stays";
}

TEST_F(BankImportWindowTest, CancelLeavesTheBudgetBytesIdentical)
{
    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("statement.csv"), csv));
    // The bytes of the budget file are kept so the file can be compared byte for byte after a
    // cancelled import.
    QFile file(session.budgetPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        QTest::mouseClick(button(window, "Cancel"), Qt::LeftButton);
        return window.result();
    });
    bool backedUp = false;
    // The flag would be set by any backup taken during the run.
    session.backupHook = [&](const QString&) { backedUp = true; };
    run();
    session.backupHook = {};
    EXPECT_FALSE(backedUp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Only the preview window was opened modally; no other modal window followed the cancel.
    EXPECT_EQ(dialogs.modalWindows, QStringList{QStringLiteral("BankImport")});
}

TEST_F(BankImportWindowTest, AmbiguousDatesAreAskedAndBadFilesToldWithTheirLine)
{
    // 01/02/2024 reads as a date both day-first and month-first, so the import has to ask.
    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("ambiguous.csv"), "Date;Payee;Amount\n01/02/2024;A;-1,00\n"));
    dialogs.answers.push_back(platform::Answer::Yes); // day first
    dialogs.modalHandlers.push_back([&](QDialog& window) {
        // With day first, 01/02 is the 1st of February.
        EXPECT_EQ(static_cast<transfers::BankImportWindow&>(window).model().line(0).line.date, QDate(2024, 2, 1));
        return int(QDialog::Rejected);
    });
    run();
    // The question shows the ambiguous date as it appears in the file.
    EXPECT_TRUE(dialogs.messageTexts().first().contains(QStringLiteral("01/02/2024")));

    // Earlier messages are cleared, so last() refers to the bad file's message.
    dialogs.shown.clear();
    dialogs.fileAnswers.push_back(writeFile(QStringLiteral("bad.csv"), "Date,Payee,Amount\n2024-01-02,A,1.00\n2024-01-03,B,x\n"));
    run();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_TRUE(dialogs.last()->text.contains(QStringLiteral("Line 3:")));
    EXPECT_TRUE(dialogs.last()->text.contains(QStringLiteral("2024-01-03,B,x")));
    // The single modal window is the one from the ambiguous file; the bad file opened no second
    // preview.
    EXPECT_EQ(dialogs.modalWindows.size(), 1) << "the bad file shows no preview";
}

} // namespace

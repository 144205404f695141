// The program that the robustness tests kill: it does one kind of writing
// through the program's own routines and reports each step on its standard
// output, unbuffered, so that the test knows what was done before the kill.
//
//   robustness_child save BUDGET FIRST
//       stores expense FIRST, FIRST + 1, ... until killed, writing the number
//       of each one once its transaction is committed
//   robustness_child share BUDGET FIRST
//       like save, but as a second program beside one that compacts: a
//       refused save is tried again on the budget opened afresh; saves
//       come 2 ms apart
//   robustness_child compact BUDGET TEMPORARY
//       writes "ready", compacts the budget, writes "done 1" (or "done 0")
//   robustness_child import BUDGET SOURCE
//       writes "ready", then until killed: imports the expenses of SOURCE,
//       writes "imported ADDED", takes the added expenses out again in one
//       transaction and writes "undone"
//   robustness_child copy BUDGET DIRECTORY NAME
//       writes "ready", then writes the security copy of the budget into
//       DIRECTORY as NAME again and again, writing "copied" after each
//   robustness_child backup BUDGET FOLDER
//       writes "ready", then takes the automatic backup of the budget into
//       FOLDER again and again, rotating the folder, writing "backed up"
//       after each
//   robustness_child open BUDGET
//       opens the budget as the program does (openBudgetSession, on
//       2026-03-15: with March's follow-up rows) and writes "opened",
//       "opened damaged" (read-only, found damaged) or "refused REASON";
//       a notice of opening follows on a line "notice TEXT"
//   robustness_child rename BUDGET CATEGORY
//       writes "ready", then renames the category to CATEGORY-renamed and
//       back until killed, writing "renamed" after each
//   robustness_child undo BUDGET
//       writes "ready", then until killed: undoes the newest step of the
//       budget's undo journal, writes "undone", redoes it, writes "redone"
//       (a step left undone is redone first)
//   robustness_child app STEP...
//       the main window offscreen, driven step by step (see AppChild.h)
//   robustness_child full LIMIT OPERATION ARGUMENTS...
//       with no file allowed to grow past LIMIT bytes (RLIMIT_FSIZE, and
//       SIGXFSZ ignored so that writes fail with EFBIG), runs one operation
//       and writes "done" or "failed REASON":
//         save BUDGET | create BUDGET | options FILE BUDGET |
//         compact BUDGET TEMPORARY | import BUDGET SOURCE | copy BUDGET DIRECTORY NAME |
//         open BUDGET

#include "app/BudgetCommands.h"
#include "budget/ExpenseSearch.h"
#include "support/Fixtures.h"
#include "app/Options.h"
#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/Compaction.h"
#include "budget/Import.h"
#include "budget/Planning.h"
#include "budget/UndoJournal.h"
#include "platform/Session.h"
#include "expenses/ExpenseSaving.h"
#include "tests/robustness/Expenses.h"
#include "transfers/Backups.h"
#include "tests/robustness/child/AppChild.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <csignal>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void report(const QByteArray& line)
{
    const QByteArray text = line + '\n';
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.constData() + written, std::size_t(text.size() - written));
        if (n <= 0)
            std::_Exit(3);
        written += n;
    }
}

int saveForever(const QString& budgetPath, qint64 first)
{
    budget::Database db = budget::openBudget(budgetPath);
    for (qint64 number = first;; ++number) {
        expenses::storeExpense(db, robustness::draftOf(number), QLatin1Char('.'));
        report(QByteArray::number(number));
    }
}

int saveBesideAnother(const QString& budgetPath, qint64 first)
{
    qint64 number = first;
    for (;;) {
        try {
            budget::Database db = budget::openBudget(budgetPath);
            for (;; ++number) {
                expenses::storeExpense(db, robustness::draftOf(number), QLatin1Char('.'));
                report(QByteArray::number(number));
                ::usleep(2000); // a pause between saves, as a person or another program makes
            }
        } catch (const std::exception&) {
            ::usleep(1000);
        }
    }
}

int compact(const QString& budgetPath, const QString& temporaryPath)
{
    budget::Database db = budget::openBudget(budgetPath);
    report("ready");
    const bool done = budget::CompactBudget(db, budgetPath, temporaryPath);
    report(done ? "done 1" : "done 0");
    return 0;
}

int importForever(const QString& budgetPath, const QString& sourcePath)
{
    budget::Database db = budget::openBudget(budgetPath);
    qint64 lastOwn = 0;
    {
        budget::Statement last = db.prepare(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM \"Dépenses\""));
        last.next();
        lastOwn = last.integer(0);
    }
    report("ready");
    for (;;) {
        const budget::ImportResult result = budget::importExpenses(db, sourcePath);
        report("imported " + QByteArray::number(result.added));
        budget::Transaction transaction(db);
        db.prepare(QStringLiteral("DELETE FROM \"Dépenses\" WHERE rowid > ?1")).bind(1, lastOwn).run();
        transaction.commit();
        report("undone");
    }
}

int renameForever(const QString& budgetPath, const QString& category)
{
    budget::Database db = budget::openBudget(budgetPath);
    const QString renamed = category + QStringLiteral("-renamed");
    report("ready");
    for (;;) {
        budget::renameCategory(db, category, renamed);
        budget::renameCategory(db, renamed, category);
        report("renamed");
    }
}

int undoForever(const QString& budgetPath)
{
    budget::Database db = budget::openBudget(budgetPath);
    report("ready");
    // A kill may have left the step undone: it is redone first then.
    if (budget::nextRedo(db)) {
        budget::redoNextStep(db);
        report("redone");
    }
    for (;;) {
        budget::undoLastStep(db);
        report("undone");
        budget::redoNextStep(db);
        report("redone");
    }
}

int openAsTheProgramDoes(const QString& budgetPath)
{
    const testing_support::FixedClock clock(QDate(2026, 3, 15));
    // An application directory of its own: the options are the defaults
    // and the record of verified budgets empty.
    const QTemporaryDir home;
    qputenv("BUDGORA_HOME", QFile::encodeName(home.path()));
    platform::Session session;
    QString notice;
    try {
        notice = app::openBudgetSession(session, budgetPath);
    } catch (const std::exception& error) {
        report("refused " + QByteArray(error.what()).replace('\n', ' '));
        return 0;
    }
    report(session.db.isDamaged() ? "opened damaged" : "opened");
    if (!notice.isEmpty())
        report("notice " + notice.toUtf8().replace('\n', ' '));
    return 0;
}

int backUpForever(const QString& budgetPath, const QString& folder)
{
    report("ready");
    for (int day = 0;; ++day) {
        const QDateTime taken(QDate(2026, 1, 1).addDays(day / 4), QTime(12, 0));
        transfers::takeBackup(budgetPath, folder, QStringLiteral("manual"), taken, true);
        transfers::rotateBackups(folder, taken.date());
        report("backed up");
    }
}

int copyForever(const QString& budgetPath, const QString& directory, const QString& name)
{
    // The budget open as the program has it, read and write.
    const budget::Database db = budget::openBudget(budgetPath);
    report("ready");
    for (;;) {
        budget::writeBudgetCopy(db, directory, name);
        report("copied");
    }
}

// One operation on a full disk; true when it says it succeeded.
bool runOnFullDisk(const QByteArray& operation, const QStringList& arguments)
{
    const auto argument = [&](int i) { return arguments.value(i); };
    if (operation == "save") {
        budget::Database db = budget::openBudget(argument(0));
        expenses::storeExpense(db, robustness::draftOf(1000000), QLatin1Char('.'));
        return true;
    }
    if (operation == "open") {
        budget::openBudget(argument(0));
        return true;
    }
    if (operation == "create") {
        budget::writeNewBudget(argument(0));
        return true;
    }
    if (operation == "options") {
        platform::Session session;
        session.budgetPath = argument(1);
        app::SaveOptions(session, argument(0));
        return true;
    }
    if (operation == "compact") {
        budget::Database db = budget::openBudget(argument(0));
        return budget::CompactBudget(db, argument(0), argument(1));
    }
    if (operation == "import") {
        budget::Database db = budget::openBudget(argument(0));
        budget::importExpenses(db, argument(1));
        return true;
    }
    if (operation == "copy") {
        const budget::Database db = budget::openBudgetForReading(argument(0));
        budget::writeBudgetCopy(db, argument(1), argument(2));
        return true;
    }
    throw std::runtime_error("unknown operation " + operation.toStdString());
}

int onFullDisk(qint64 limit, const QByteArray& operation, const QStringList& arguments)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit fileSize = {rlim_t(limit), rlim_t(limit)};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    try {
        report(runOnFullDisk(operation, arguments) ? QByteArray("done") : QByteArray("failed"));
    } catch (const std::exception& error) {
        report("failed " + QByteArray(error.what()).replace('\n', ' '));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
        if (command == "save" && argc == 4)
            return saveForever(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
        if (command == "share" && argc == 4)
            return saveBesideAnother(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
        if (command == "compact" && argc == 4)
            return compact(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (command == "import" && argc == 4)
            return importForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (command == "backup" && argc == 4)
            return backUpForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (command == "copy" && argc == 5)
            return copyForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]));
        if (command == "open" && argc == 3)
            return openAsTheProgramDoes(QString::fromLocal8Bit(argv[2]));
        if (command == "rename" && argc == 4)
            return renameForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (command == "undo" && argc == 3)
            return undoForever(QString::fromLocal8Bit(argv[2]));
        if (command == "app") {
            QStringList arguments;
            for (int i = 2; i < argc; ++i)
                arguments << QString::fromLocal8Bit(argv[i]);
            return robustness::runApp(argc, argv, arguments, report);
        }
        if (command == "full" && argc >= 4) {
            QStringList arguments;
            for (int i = 4; i < argc; ++i)
                arguments << QString::fromLocal8Bit(argv[i]);
            return onFullDisk(QByteArray(argv[2]).toLongLong(), QByteArray(argv[3]), arguments);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "robustness_child: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "usage: robustness_child save|share BUDGET FIRST | compact BUDGET TEMPORARY | "
                         "import BUDGET SOURCE | copy BUDGET DIRECTORY NAME | open BUDGET | rename BUDGET CATEGORY | "
                         "app STEP... | "
                         "full LIMIT OPERATION ARGUMENTS...\n");
    return 1;
}

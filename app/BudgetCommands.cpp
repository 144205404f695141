#include "app/BudgetCommands.h"

#include "app/Options.h"
#include "budget/BudgetFile.h"
#include "budget/BudgetLock.h"
#include "budget/Dates.h"
#include "budget/Planning.h"
#include "budget/VerifiedState.h"
#include "platform/Session.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace app {

namespace {

// The same file whatever the spelling of its path (links, "..", relative).
QString comparablePath(const QString& path)
{
    const QFileInfo info(budget::resolvedBudgetPath(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// What opening does once the budget is locked: `lock` is the new budget's,
// or nothing when the budget is the current one, whose lock then stays.
// Returns what the person is to be told about the opening.
QString becomeCurrent(platform::Session& s, const QString& fullPath, std::optional<budget::BudgetLock> lock)
{
    const QDate today = platform::today();

    // Every check of opening, the full integrity check included for a file
    // this program did not leave as it is, runs before anything is written.
    budget::OpeningNotes notes;
    budget::Database db = budget::openBudget(fullPath, verifiedBudgets(), &notes, s.checkAtOpeningUpTo);
    const platform::ColumnFlags columns = readColumnFlags();
    const auto monthWindow = budget::ComputeMonthWindow(today.month(), today.year());
    // A budget that cannot be written opens for reading, without the
    // month's follow-up rows (the follow-up shows the month without a
    // plan). A writable one that refuses them (a full disk, a directory
    // where no journal can be made) is not opened, and the person is told why.
    if (!db.isReadOnly()) {
        const QString month = budget::monthName(today.month());
        try {
            budget::EnsureMonthFollowUp(db, month, today.year());
        } catch (const budget::DbError& error) {
            throw budget::OpenRefusal(QStringLiteral("The follow-up of %1 %2 could not be written into it: %3")
                                          .arg(month, QString::number(today.year()), error.description()));
        }
    }

    ClosingBudget previous = closingBudget(s);
    // The same file opened again is open on the new connection: its record
    // waits for that one to close.
    if (!lock)
        previous.recordInFile = false;
    s.db = std::move(db); // the previous budget is closed here, not compacted
    rememberVerified(previous);
    if (lock)
        s.lock = std::move(*lock); // and its lock released after it
    s.budgetPath = fullPath;
    s.columns = columns;
    s.monthWindow = monthWindow;
    return notes.notice;
}

} // namespace

budget::VerifiedBudgets verifiedBudgets()
{
    return budget::VerifiedBudgets(QDir(platform::applicationDirectory()).filePath(QStringLiteral("VerifiedBudgets")));
}

ClosingBudget closingBudget(const platform::Session& s)
{
    if (!s.hasBudget() || s.db.isDamaged() || s.db.isBeingChecked() || s.db.changedSinceVerified())
        return {};
    return {s.db.fileName(), !s.db.isReadOnly()};
}

void rememberVerified(const ClosingBudget& closed)
{
    if (closed.file.isEmpty())
        return;
    const QString file = budget::resolvedBudgetPath(closed.file);
    if (closed.recordInFile)
        budget::recordVerifiedState(file);
    verifiedBudgets().remember(file);
}

QString openBudgetSession(platform::Session& s, const QString& path)
{
    budget::requireUsablePath(path); // before the lock file is named after it
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    std::optional<budget::BudgetLock> lock;
    if (!isCurrentBudgetFile(s, fullPath))
        lock = budget::BudgetLock::acquire(fullPath);
    return becomeCurrent(s, fullPath, std::move(lock));
}

bool isCurrentBudgetFile(const platform::Session& s, const QString& path)
{
    return s.hasBudget() && !s.budgetPath.isEmpty() && comparablePath(path) == comparablePath(s.budgetPath);
}

void createBudgetSession(platform::Session& session, const QString& path)
{
    if (isCurrentBudgetFile(session, path))
        throw budget::DbError(
            QStringLiteral("The file %1 is the budget open now; it cannot be replaced by a new budget.")
                .arg(QFileInfo(path).absoluteFilePath()));
    budget::requireUsablePath(path);
    // A budget open in another Budgora is not replaced under it.
    budget::BudgetLock lock = budget::BudgetLock::acquire(path);
    budget::writeNewBudget(path, budget::BudgetFormat::current(), &lock);
    lock.holdBudgetFile(path); // the new file, not the one it replaced
    becomeCurrent(session, QFileInfo(path).absoluteFilePath(), std::move(lock));
}

QString statusLineText(const budget::StatusTotals& totals, QDate today, QChar decimalSeparator)
{
    const auto shown = [&](budget::Money amount) { return amount.toDisplayText(decimalSeparator); };
    return QStringLiteral("Yearly expenses / income : ") + shown(totals.yearExpenses) + QStringLiteral(" / ") +
           shown(totals.yearIncome) + QString(9, QLatin1Char(' ')) + QStringLiteral("Expenses / income of ") +
           budget::monthName(today.month()) + QStringLiteral(" : ") + shown(totals.monthExpenses) +
           QStringLiteral(" / ") + shown(totals.monthIncome);
}

} // namespace app

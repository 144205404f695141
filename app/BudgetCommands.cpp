#include "app/BudgetCommands.h"

#include "app/Options.h"
#include "budget/BudgetFile.h"
#include "budget/BudgetLock.h"
#include "budget/Dates.h"
#include "platform/Session.h"
#include "platform/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// The same file whatever the spelling of its path (links, "..", relative).
QString comparablePath(const QString& path)
{
    const QFileInfo info(budget::resolvedBudgetPath(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void syncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// What opening does once the budget is locked: `lock` is the new budget's,
// or nothing when the budget is the current one, whose lock then stays.
void becomeCurrent(platform::Session& s, const QString& fullPath, std::optional<budget::BudgetLock> lock)
{
    const QDate today = platform::today();

    budget::Database db = budget::openBudget(fullPath);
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

    s.db = std::move(db); // the previous budget is closed here, not compacted
    if (lock)
        s.lock = std::move(*lock); // and its lock released after it
    s.budgetPath = fullPath;
    s.columns = columns;
    s.monthWindow = monthWindow;
}

} // namespace

void openBudgetSession(platform::Session& s, const QString& path)
{
    budget::requireUsablePath(path); // before the lock file is named after it
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    std::optional<budget::BudgetLock> lock;
    if (!isCurrentBudgetFile(s, fullPath))
        lock = budget::BudgetLock::acquire(fullPath);
    becomeCurrent(s, fullPath, std::move(lock));
}

bool isCurrentBudgetFile(const platform::Session& s, const QString& path)
{
    return s.hasBudget() && !s.budgetPath.isEmpty() && comparablePath(path) == comparablePath(s.budgetPath);
}

void createBudgetFile(const QString& path)
{
    budget::requireUsablePath(path);
    const QString target = budget::resolvedBudgetPath(path);
    budget::requireUsablePath(target);
    const QString directory = QFileInfo(target).absolutePath();

    // Reserve a free name beside the target, then let the budget layer create it.
    QString temporaryPath;
    {
        QTemporaryFile reservation(QDir(directory).filePath(QStringLiteral(".budgora-new-XXXXXX.bgd")));
        if (!reservation.open())
            throw budget::DbError(
                QStringLiteral("The new budget cannot be written in %1: %2").arg(directory, reservation.errorString()));
        temporaryPath = reservation.fileName();
    }
    QFile::remove(temporaryPath);

    const auto removeTemporary = [&] {
        QFile::remove(temporaryPath);
        QFile::remove(temporaryPath + QStringLiteral("-journal"));
    };
    try {
        budget::Database db = budget::createBudget(temporaryPath);
        db.close();
        if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target).constData()) != 0)
            throw budget::DbError(QStringLiteral("The file %1 cannot be replaced: %2")
                                      .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        removeTemporary();
        throw;
    }
    syncDirectory(directory);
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
    createBudgetFile(path);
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

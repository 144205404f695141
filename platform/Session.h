#pragma once

#include "budget/BudgetLock.h"
#include "budget/Dates.h"
#include "budget/Sqlite.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>

namespace platform {

// Which expense fields the results grid and the reports show.
struct ColumnFlags {
    bool showCategory = true;
    bool showDate = true;
    bool showAmount = true;
    bool showMode = true;
    bool showDescription = true;
    bool showStore = true;
    bool showCity = true;
};

// What the windows of one run share: the current budget and the settings
// that every window works with. The program makes one and hands it to the
// main window and to each subsystem as it installs; tests make their own.
struct Session {
    QString budgetPath;       // empty while no budget is named
    budget::BudgetLock lock;  // marks the open budget as in use; released after `db` closes
    budget::Database db;      // the open budget
    QString dateFormat = QStringLiteral("YYYY-MM-DD");
    QChar decimalSeparator = QChar('.');
    ColumnFlags columns;
    std::array<budget::MonthYear, 4> monthWindow{}; // the follow-up's months, the newest first
    // A budget file larger than this that needs its full integrity check
    // opens read-only and is checked behind the window (about a second of
    // checking per 8 MiB); a smaller one is checked before it opens.
    qint64 checkAtOpeningUpTo = qint64(8) << 20;

    // Takes a backup of the open budget before a command that changes many
    // rows at once; `command` names it in the backup's name ("rename",
    // "import", ...). Set by whoever keeps the backups; nothing without one.
    std::function<void(const QString& command)> backupHook;

    bool hasBudget() const { return db.isOpen(); }
    void backUpBefore(const QString& command) const
    {
        if (backupHook && hasBudget())
            backupHook(command);
    }
};

} // namespace platform

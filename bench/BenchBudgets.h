#pragma once

#include "../tools/BudgetGenerator.h"

#include "budget/BudgetFile.h"
#include "budget/Schema.h"
#include "budget/VerifiedBudgets.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The record of the generated budgets as verified, beside them: the
// benches time the program's work on budgets it has verified, not the
// full integrity check that opening another file runs (budget_bench times
// that on its own).
inline budget::VerifiedBudgets benchRecord(const QString& budgetPath)
{
    return budget::VerifiedBudgets(QFileInfo(budgetPath).dir().filePath(QStringLiteral("VerifiedBudgets")));
}

// Opens a generated budget as a verified one: checked in full only when the
// file changed since it was last opened so.
inline budget::Database openBenchBudget(const QString& path)
{
    const budget::VerifiedBudgets record = benchRecord(path);
    budget::Database db = budget::openBudget(path, record, nullptr);
    record.remember(path);
    return db;
}

// The generated budget of `expenses` expenses in $BUDGORA_BENCH_DATA (default:
// the current directory), made on first use and reused afterwards; one made
// before the schema gained an index gets it.
inline QString benchBudget(int expenses)
{
    const QString dir = qEnvironmentVariable("BUDGORA_BENCH_DATA", QDir::currentPath());
    const QString path = QDir(dir).filePath(QStringLiteral("bench-%1.bgd").arg(expenses));
    if (!QFileInfo::exists(path)) {
        budget::Database db = budget::createBudget(path);
        generator::writeLargeBudget(db, expenses, QDate(2026, 12, 31));
        db.exec(QStringLiteral("PRAGMA optimize"));
        return path;
    }
    budget::Database db = openBenchBudget(path);
    for (QString statement : budget::schemaStatements())
        if (statement.startsWith(QLatin1String("CREATE INDEX ")))
            db.exec(statement.replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS ")));
    return path;
}

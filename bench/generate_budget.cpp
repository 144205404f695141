// generate_budget COUNT PATH: writes a budget of COUNT expenses over twenty years.
#include "../tools/BudgetGenerator.h"

#include "budget/BudgetFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A wrong number of arguments prints the usage and exits with 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate_budget COUNT PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    // Any existing file is removed first, so the budget is always created fresh.
    QFile::remove(path);
    try {
        budget::Database db = budget::createBudget(path);
        // std::atoi reads the count, giving 0 for text that is not a number; the expenses end on
        // 2026-12-31.
        generator::writeLargeBudget(db, std::atoi(argv[1]), QDate(2026, 12, 31));
        db.exec(QStringLiteral("PRAGMA optimize"));
    } catch (const budget::DbError& error) {
        std::fprintf(stderr, "generate_budget: %s\n", error.what());
        return 1;
    }
    return 0;
}

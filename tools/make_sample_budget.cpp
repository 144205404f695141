// Writes the sample budget Default.bgd unless a file of that name exists.
#include "BudgetGenerator.h"

#include "budget/BudgetFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_budget PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path))
        return 0;
    // The budget is built under PATH.part and renamed only at the end, so a failed run never
    // leaves a half-written file under PATH. A leftover .part from an earlier run is removed
    // first.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        budget::Database db = budget::createBudget(partial);
        generator::writeSampleBudget(db, QDate::currentDate());
        // Closed before the rename so the file is complete when it gets its final name.
        db.close();
    } catch (const budget::DbError& error) {
        std::fprintf(stderr, "make_sample_budget: %s\n", error.what());
        QFile::remove(partial);
        return 1;
    }
    // Exit code 1 if the rename fails.
    return QFile::rename(partial, path) ? 0 : 1;
}

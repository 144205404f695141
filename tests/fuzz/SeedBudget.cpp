// Writes the seeds of fuzz_budget_open, in its input form:
//   fuzz_seed_budget BUDGET_SEED [JOURNAL_SEED]
// BUDGET_SEED: byte 0 (no journal), then a small budget made by
// createBudget with a category, a mode, two expenses and a follow-up month,
// so that the reads after opening find rows; compacted with pages of 512
// bytes. JOURNAL_SEED: the same budget as a program leaves it when it dies
// in the middle of a deletion (some pages written, the hot journal beside),
// as byte 1, the journal's length in two bytes, the journal, the budget.

#include "budget/BudgetFile.h"
#include "budget/Categories.h"
#include "budget/Expenses.h"
#include "budget/Modes.h"
#include "budget/Planning.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw budget::DbError(QStringLiteral("cannot read ") + path);
    return file.readAll();
}

void writeSeed(const char* path, const QByteArray& bytes)
{
    QFile seed(QString::fromLocal8Bit(path));
    if (!seed.open(QIODevice::WriteOnly | QIODevice::Truncate) || seed.write(bytes) != bytes.size())
        throw budget::DbError(QStringLiteral("cannot write ") + seed.fileName());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seed_budget BUDGET_SEED [JOURNAL_SEED]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.bgd"));
    try {
        {
            budget::Database db = budget::createBudget(path);
            budget::addCategory(db, QStringLiteral("Food"));
            budget::addMode(db, QStringLiteral("Cash"));
            budget::insertExpense(db, {QStringLiteral("Food"), QDate(2026, 5, 3), budget::Money::fromCents(1250),
                                       QStringLiteral("Cash"), QStringLiteral("Bread"), QStringLiteral("Bakery"),
                                       QStringLiteral("Lyon")});
            budget::insertExpense(db, {QStringLiteral("Food"), QDate(2026, 4, 28), budget::Money::fromCents(899),
                                       QStringLiteral("Cash"), std::nullopt, std::nullopt, std::nullopt});
            budget::EnsureMonthFollowUp(db, QStringLiteral("MAY"), 2026);
            // The smallest pages keep the seed a few KB: each table and
            // index takes at least one page.
            db.exec(QStringLiteral("PRAGMA page_size = 512"));
            db.exec(QStringLiteral("VACUUM"));
        }
        writeSeed(argv[1], QByteArray(1, '\0') + fileBytes(path));

        if (argc == 3) {
            budget::Database db = budget::openBudget(path);
            db.exec(QStringLiteral("PRAGMA cache_size = 2"));
            db.exec(QStringLiteral("BEGIN"));
            db.exec(QStringLiteral("DELETE FROM \"Dépenses\""));
            db.exec(QStringLiteral("INSERT INTO Mode VALUES ('Half done')"));
            const QByteArray journal = fileBytes(path + QStringLiteral("-journal"));
            const QByteArray budgetBytes = fileBytes(path);
            db.exec(QStringLiteral("ROLLBACK"));
            if (journal.size() > 0xffff)
                throw budget::DbError(QStringLiteral("the journal is too long for a seed"));
            QByteArray seed(1, '\1');
            seed += char(journal.size() >> 8);
            seed += char(journal.size() & 0xff);
            writeSeed(argv[2], seed + journal + budgetBytes);
        }
    } catch (const budget::DbError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

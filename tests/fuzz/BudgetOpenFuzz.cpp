// Opening a budget (openBudget) from any bytes, and reading it once open.
//
// Input: byte 0 says whether a journal lies beside the budget (bit 0); if
// so, bytes 1-2 give the journal's length and the journal follows. The
// rest is the budget file.
//
// A refused open must leave the budget and its journal byte for byte as
// they were (a hot journal that does not roll back into a sound budget is
// moved aside whole, never changed nor deleted); an open budget must stand
// the program's first reads and writes, and open again once closed. No
// other file is left behind.

#include "FuzzSupport.h"

#include "budget/BudgetFile.h"
#include "budget/Categories.h"
#include "budget/Dates.h"
#include "budget/ExpenseSearch.h"
#include "budget/Modes.h"
#include "budget/Planning.h"
#include "budget/Totals.h"

#include <QDate>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

// What a hostile budget that opened may still do to a read: fail as a
// database error, or hold amounts whose sum money cannot hold.
template <typename Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const budget::DbError&) {
    } catch (const std::overflow_error&) {
    }
}

// What the program does with a budget it has just opened: the follow-up
// rows of the month, the status line's totals, the search windows' lists
// and a search with the expenses it finds, the planning.
void readOpenBudget(budget::Database& db)
{
    const QDate today(2026, 5, 17);
    tryRead([&] { budget::EnsureMonthFollowUp(db, budget::monthName(today.month()), today.year()); });
    tryRead([&] { budget::computeStatusTotals(db, today); });
    tryRead([&] { budget::categoryNames(db); });
    tryRead([&] { budget::modeNames(db); });
    tryRead([&] { budget::namesFound(db, budget::ExpenseQuery{}); });
    tryRead([&] {
        budget::ExpenseQuery query;
        query.order = budget::ResultOrder::Amount;
        const budget::SearchResult found = budget::runExpenseSearch(db, query);
        budget::ExpenseReader reader(db);
        for (std::size_t i = 0; i < found.rowids.size() && i < 20; ++i)
            reader.read(found.rowids[i]);
        found.statistics.average();
    });
    tryRead([&] { budget::planningRows(db); });
    tryRead([&] { budget::planningTotals(db); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto bytes = reinterpret_cast<const char*>(data);
    std::size_t offset = 1;
    std::optional<QByteArray> journal;
    if ((data[0] & 1) && size >= 3) {
        const std::size_t length = std::min<std::size_t>((std::size_t(data[1]) << 8) | data[2], size - 3);
        journal = QByteArray(bytes + 3, qsizetype(length));
        offset = 3 + length;
    }
    const QByteArray budgetBytes(bytes + offset, qsizetype(size - offset));

    const QString path = fuzz::scratchDirectory() + QStringLiteral("/budget.bgd");
    const QString journalPath = path + QStringLiteral("-journal");
    const QString asidePath = journalPath + QStringLiteral(".does-not-belong");
    fuzz::writeFile(path, budgetBytes);
    if (journal)
        fuzz::writeFile(journalPath, *journal);

    bool opened = false;
    try {
        budget::Database db = budget::openBudget(path);
        opened = true;
        readOpenBudget(db);
    } catch (const budget::DbError& refusal) {
        if (!opened) {
            FUZZ_REQUIRE(fuzz::readFile(path) == budgetBytes,
                         QStringLiteral("refused (%1) but the budget was changed").arg(refusal.description()));
            if (journal)
                FUZZ_REQUIRE((QFile::exists(journalPath) && fuzz::readFile(journalPath) == *journal) ||
                                 QFile::exists(asidePath),
                             QStringLiteral("refused (%1) but the journal was changed").arg(refusal.description()));
        }
    }
    if (QFile::exists(asidePath))
        FUZZ_REQUIRE(journal && fuzz::readFile(asidePath) == *journal, QStringLiteral("a journal moved aside changed"));

    if (opened) {
        // Closed, the budget has no journal left but one that SQLite left
        // alone as it was given (not hot: empty, or its first byte zero),
        // and opens again.
        if (QFile::exists(journalPath))
            FUZZ_REQUIRE(journal && fuzz::readFile(journalPath) == *journal,
                         QStringLiteral("a journal was left after closing"));
        try {
            budget::Database again = budget::openBudget(path);
        } catch (const budget::DbError& refusal) {
            fuzz::fail("a budget that opened opens again", refusal.description());
        }
    }

    QFile::remove(path);
    QFile::remove(journalPath);
    QFile::remove(asidePath);
    FUZZ_REQUIRE(fuzz::scratchFiles().isEmpty(), fuzz::scratchFiles().join(QLatin1Char(' ')));
    return 0;
}

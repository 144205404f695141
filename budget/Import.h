#pragma once

#include "budget/Sqlite.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace budget {

// The import's source cannot be read as a budget, or holds expenses that a
// budget does not store. `description()` says why in plain words.
class ImportSourceRefused : public DbError {
public:
    // `notABudget`: the file is not a budget at all (or has no expense
    // table); false when it is one whose expenses are out of form.
    // `damaged`: a budget whose expenses could not be read; the description
    // says why.
    ImportSourceRefused(const QString& description, bool notABudget, bool damaged = false)
        : DbError(description), notABudget_(notABudget), damaged_(damaged) {}
    bool notABudget() const { return notABudget_; }
    bool damaged() const { return damaged_; }

private:
    bool notABudget_;
    bool damaged_;
};

// The person stopped the import; nothing was changed.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("The import was cancelled.") {}
};

struct ImportResult {
    qint64 added = 0;          // expenses added to the budget
    qint64 alreadyPresent = 0; // expenses of the source the budget already had
};

// True when both paths lead to one file (same device and inode): another
// spelling of a path, a symbolic link or a hard link all count.
bool isSameFile(const QString& first, const QString& second);

// Merges the expenses of the budget at `sourcePath` into `target`. The
// source is opened read-only with every check of opening a budget. Each
// source expense is added unless an identical one is already there,
// counting repeats: a row the source holds k times and the budget j times
// is added k - j times when k > j, else not at all; no expense of the
// budget is ever removed. Rows are identical when their seven fields are
// equal, Null equal to Null, texts compared exactly as stored.
//
// The whole merge is one savepoint of `target` (a transaction of its own,
// or a part of the larger command that has one open): it is done whole or
// not at all. `keepGoing`, when given, is called now and then while the work
// runs; once it answers false the import stops (ImportCancelled) and
// nothing is changed. Throws ImportSourceRefused for the source, DbError
// for the budget (read-only, damaged, full disk...), ImportCancelled.
ImportResult importExpenses(Database& target, const QString& sourcePath,
                            const std::function<bool()>& keepGoing = {});

} // namespace budget

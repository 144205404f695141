#pragma once

#include "budget/FileFormat.h"
#include "budget/Sqlite.h"

#include <QString>

namespace budget {

class BudgetLock;

// The refusal shown for every budget that cannot be opened.
inline const char* const NotABudgetMessage = "Your file is not a valid .bgd database.";

// A refusal of opening whose reason the person can act on: shown after
// the open message.
class OpenRefusal : public DbError {
public:
    using DbError::DbError;
};

// Refusal of a budget path that holds a control character (a line break,
// a tab, NUL...): such a name could not be shown, nor kept on one line of
// the options file.
class UnusablePath : public OpenRefusal {
public:
    UnusablePath();
};

// Throws UnusablePath when `path` holds a control character, OpenRefusal
// (naming the reason) when it is too long for the database engine to work
// with (requireWorkableLength).
void requireUsablePath(const QString& path);

// Refusal of a budget beside which a journal was found that does not
// leave it sound once rolled back: the budget and the journal are left as
// they were found.
class LeftoverJournal : public OpenRefusal {
public:
    explicit LeftoverJournal(const QString& budgetPath);
};

// Creates a new budget at `path` with the whole schema of `format`, at its
// latest version, and opens it. Fails when a file already exists there.
Database createBudget(const QString& path, const BudgetFormat& format = BudgetFormat::current());

// Writes a new, empty budget at `path` through a FileReplacement: a file
// already there is replaced only by the whole, checked new budget, and
// stays as it was when anything fails; a file that another program holds
// open (BudgetLock) is refused with BudgetInUse, unless `heldLock` is the
// caller's own lock on it. Throws DbError.
void writeNewBudget(const QString& path, const BudgetFormat& format = BudgetFormat::current(),
                    const BudgetLock* heldLock = nullptr);

// Opens the budget at `path` as untrusted input: a symbolic link is followed
// to its target, the file must be a regular SQLite file in rollback-journal
// mode with no write-ahead log beside it, with the six budget tables and
// their fields, the first and the last row of each table must be readable
// and the file as long as its pages, and a file of a version `format` knows
// must hold the program's own tables of that version and no other. The
// checks run on a read-only connection, so that a refused file is never
// changed. A journal beside the file is rolled back only when the result
// passes quick_check (otherwise LeftoverJournal, and both files stay as
// found). Any refusal throws DbError.
//
// Once the checks have passed, a writable budget of an older version is
// upgraded to the latest (upgradeBudget); a budget that cannot take its
// upgrade is refused with OpenRefusal, which says why. A budget of a newer
// version than `format` knows opens read-only and is never upgraded.
Database openBudget(const QString& path, const BudgetFormat& format = BudgetFormat::current());

// Opens the budget at `path` read-only, with every check and setting of
// openBudget: for reading another budget (an import's source) or checking
// a copy. Any refusal throws DbError.
Database openBudgetForReading(const QString& path, const BudgetFormat& format = BudgetFormat::current());

// True when `db` holds a budget of a newer format than `format` knows: it
// is then only read.
bool isOfNewerFormat(const Database& db, const BudgetFormat& format = BudgetFormat::current());

// Resolves a symbolic link to the file it names (the journal must sit beside
// the real file).
QString resolvedBudgetPath(const QString& path);

} // namespace budget

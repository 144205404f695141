#pragma once

#include "budget/FileFormat.h"
#include "budget/Sqlite.h"
#include "budget/VerifiedBudgets.h"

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

// A refusal that says nothing against the budget itself (too little free
// space to check its journal, something else at the journal's name): shown
// alone, never as a file that is not a budget.
class OpenHeldBack : public OpenRefusal {
public:
    using OpenRefusal::OpenRefusal;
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

// What opening found that the person is to be told.
struct OpeningNotes {
    // A journal beside the budget did not belong to it, and was moved
    // aside: says so in plain words. Empty otherwise.
    QString notice;
    // The full integrity check ran (the file was not known as this
    // program verified and closed it).
    bool checkedInFull = false;
    // What the full integrity check found wrong; empty for a sound budget.
    QString damage;
    // The file was too large to check at once: it is open read-only
    // (Database::isBeingChecked) until its full check has passed.
    bool checkPending = false;
};

// Opens the budget at `path` as untrusted input: a symbolic link is followed
// to its target, the file must be a regular SQLite file in rollback-journal
// mode with no write-ahead log beside it, with the six budget tables and
// their fields, the first and the last row of each table must be readable
// and the file as long as its pages, and a file of a version `format` knows
// must hold the program's own tables of that version and no other. The
// checks run on read-only connections, so that a refused file is never
// changed.
//
// Then the full integrity check (indexes against their tables included)
// runs, unless the file's own record (isAsLastVerified) or `verified`
// holds the file as this program left it. A budget
// that fails it opens read-only and marked damaged (notes->damage says
// what was found): nothing is ever written to it.
//
// A journal beside the budget (see inspectJournal) that SQLite would roll
// back is first rolled back into a copy; the copy replaces the budget only
// when it passes every check of opening and the full integrity check.
// Otherwise the budget stays byte for byte as it was, the journal is moved
// aside as NAME-journal.does-not-belong and notes->notice says so. A
// journal SQLite would ignore is removed once the budget is verified.
// Something other than a plain file at the journal's name is refused.
//
// Once the checks have passed, a writable budget of an older version is
// upgraded to the latest (upgradeBudget); a budget that cannot take its
// upgrade is refused with OpenRefusal, which says why. A budget of a newer
// version than `format` knows opens read-only and is never upgraded.
// A file larger than `checkInFullUpTo` bytes (when not negative) that
// needs the full check is opened read-only and marked as being checked
// (notes->checkPending): the caller runs the check (IntegrityCheck, full)
// and then opens it with openCheckedBudget.
//
// Any refusal throws DbError.
Database openBudget(const QString& path, const VerifiedBudgets& verified, OpeningNotes* notes,
                    qint64 checkInFullUpTo = -1, const BudgetFormat& format = BudgetFormat::current());
// The end of opening, for a budget whose full check has passed: the checks
// of opening again, then the connection that writes, the removal of an
// ignorable journal and the upgrade of an older format.
Database openCheckedBudget(const QString& path, const BudgetFormat& format = BudgetFormat::current());
// The same with no record of verified budgets, the file's own ignored:
// always the full check.
Database openBudget(const QString& path, const BudgetFormat& format = BudgetFormat::current());

// What lies at the name of a budget's journal (PATH-journal).
enum class JournalKind {
    None,
    Ignorable, // a plain file SQLite would not roll back (empty, first byte zero)
    Hot,       // SQLite would roll it back into the budget on the first read
    InUse,     // another connection holds the budget's write lock: its journal
};

// Looks at the journal's name without blocking and without following a
// link: anything but a plain file there (a FIFO, a socket, a folder, a
// link) is refused with OpenRefusal, which says so.
JournalKind inspectJournal(const QString& budgetPath);

// PRAGMA integrity_check on a read-only connection of its own: empty when
// the file is sound, otherwise the first finding. Throws DbError when the
// file cannot be read at all for another reason than damage.
QString fullIntegrityCheck(const QString& path);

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

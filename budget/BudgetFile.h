#pragma once

#include "budget/Sqlite.h"

#include <QString>

#include <optional>

namespace budget {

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

// Throws UnusablePath when `path` holds a control character.
void requireUsablePath(const QString& path);

// Refusal of a budget beside which a journal was found that does not
// leave it sound once rolled back: the budget and the journal are left as
// they were found.
class LeftoverJournal : public OpenRefusal {
public:
    explicit LeftoverJournal(const QString& budgetPath);
};

// Creates a new budget at `path` with the whole schema and opens it.
// Fails when a file already exists there.
Database createBudget(const QString& path);

// Opens the budget at `path` as untrusted input: a symbolic link is followed
// to its target, the file must be a regular SQLite file in rollback-journal
// mode with no write-ahead log beside it, with the six budget tables and
// their fields, the first and the last row of each table must be readable
// and the file as long as its pages. The checks run on a read-only
// connection, so that a refused file is never changed. A journal beside the
// file is rolled back only when the result passes quick_check (otherwise
// LeftoverJournal, and both files stay as found). Any refusal throws DbError.
Database openBudget(const QString& path);

// Opens the budget at `path` read-only, with every check and setting of
// openBudget: for reading another budget (an import's source) or checking
// a copy. Any refusal throws DbError.
Database openBudgetForReading(const QString& path);

// Gives the current month its follow-up rows when it has none yet: one row
// per category, exceeded amount 0, warning amount Null. The month's rows are
// found whatever the letter case of their month name.
void EnsureMonthFollowUp(Database& db, const QString& monthName, int year);

// Closes `db` and replaces the budget file at `budgetPath` by its compacted
// copy, written first at `temporaryPath`; the copy keeps the budget's owner,
// group and permissions. From the copy to the rename the budget's write
// lock is held, so that no other program commits into the old file. The
// temporary file is locked (flock) while it is
// written; one found there that no program holds was left by a compaction
// that was killed and is removed. Nothing happens (and false is returned)
// when another program's compaction holds the temporary file, when the
// budget is read-only or damaged,
// when the file at `budgetPath` is no longer the one `db` opened, or when
// any step fails; the budget file is never lost.
bool CompactBudget(Database& db, const QString& budgetPath, const QString& temporaryPath);

enum class IntegrityVerdict {
    Sound,
    Damaged,
    Interrupted, // stopped, or stepped aside for a writer: worth trying again
    Unchecked,   // the file could not be read for another reason
};

struct IntegrityReport {
    IntegrityVerdict verdict = IntegrityVerdict::Unchecked;
    QString detail;
};

// The integrity check of a budget file (PRAGMA quick_check) on a
// read-only connection of its own, so that it can run on another thread
// than the open budget's connection. It steps aside (Interrupted) as soon
// as a connection of this program waits for the budget's lock, so that a
// save never waits for the check.
class IntegrityCheck {
public:
    explicit IntegrityCheck(QString path);
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;
    ~IntegrityCheck();

    // Opens the connection and starts reading: from here on the check holds
    // the file's read lock.
    void begin();
    // Runs the check (after begin(), which it calls when needed) and closes
    // the connection.
    IntegrityReport run();
    // From any thread: a running check ends soon as Interrupted, one not yet
    // running does not start.
    void stop();

private:
    void finish();

    QString path_;
    Database db_;
    std::optional<Statement> reading_; // kept stepping: holds the read lock
    std::optional<IntegrityReport> early_;
    bool stopped_ = false;
};

// Resolves a symbolic link to the file it names (the journal must sit beside
// the real file).
QString resolvedBudgetPath(const QString& path);

} // namespace budget

#pragma once

#include "budget/Sqlite.h"

#include <QString>

#include <functional>
#include <optional>

namespace budget {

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
// The full check (PRAGMA integrity_check, indexes against their tables
// included) runs instead for a budget opened before it was verified.
class IntegrityCheck {
public:
    enum class Depth { Quick, Full };
    explicit IntegrityCheck(QString path, Depth depth = Depth::Quick);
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
    Depth depth_;
    Database db_;
    std::optional<Statement> reading_; // kept stepping: holds the read lock
    std::optional<IntegrityReport> early_;
    bool stopped_ = false;
};

// Runs on the file at `path` every check of PRAGMA integrity_check, split
// in two halves at once on two read-only connections of its own (one on
// another thread): the expense table, the largest by far, against its
// indexes (PRAGMA integrity_check of that table); and PRAGMA quick_check of
// the whole file (the pages of every b-tree, the free list, each page used
// once, the types and constraints of every row) followed by each other
// table against its indexes. What the table form leaves out (the free list,
// the pages no table uses) the quick check covers; what the quick check
// leaves out (indexes against their tables, UNIQUE) the table forms cover.
// The expense half keeps the whole file in its page cache (up to 64 MiB).
// `meanwhile`, when given, runs on the calling thread once its half has
// found nothing, while the other may still be at work; what it throws is
// thrown once both halves are done, unless they found damage.
// Empty when the file is sound, else the first finding; throws DbError when
// it cannot be read for another reason than damage.
QString fullIntegrityFinding(const QString& path, const std::function<void()>& meanwhile = {});

// The first finding of the check `sql` (a PRAGMA integrity_check or
// quick_check, or their table-valued form whose one parameter, when given,
// is `table`) on `db`: empty for "ok". Damage met while reading is a
// finding too; other failures throw DbError.
QString firstCheckFinding(const Database& db, const QString& sql, const QString& table = {});

// Interrupts every integrity check now running, from any thread: a
// connection that waits for a budget's lock calls it, since a check's read
// lock may be what it waits for.
void interruptIntegrityChecks();

} // namespace budget

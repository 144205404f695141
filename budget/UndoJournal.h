#pragma once

#include "budget/Changes.h"
#include "budget/FileFormat.h"
#include "budget/Sqlite.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;

namespace budget {

// The undo journal: every committed command that changes a budget is one
// step, kept in the budget file itself (the tables of undoJournalStep()),
// by value. Inside the command's own transaction the engine's pre-update
// hook gives each changed row's table and its old and new values; they are
// written as the step just before the command commits. Undo applies the
// inverse by value in one transaction (erased rows inserted again, changed
// rows set back, one row matching each inserted row deleted); redo applies
// the recorded new values the same way. Rowids are never kept: a new row
// reuses an erased row's rowid, and compaction renumbers rows.
//
// Only the budget's six tables are recorded: the program's own tables and
// another tool's are not.

// The statements of the format step that adds the journal's tables.
QStringList undoJournalStatements();
// The statements of the format step that lets a small step keep its
// changes in its own row (steps of earlier versions keep theirs in parts).
QStringList undoInlineStepStatements();

// The most steps the journal keeps, and the share of the budget file's
// size its steps may take (the newest step always stays).
inline constexpr int UndoStepLimit = 200;
inline constexpr double UndoShareOfFile = 0.2;

// Records what the commands of one connection change, between the start of
// a transaction and its commit. Made by attachUndoJournal; the connection
// owns it and calls it (Sqlite.cpp).
class UndoRecorder {
public:
    explicit UndoRecorder(sqlite3* handle);
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;
    ~UndoRecorder();

    // The name of the step the next commit writes; the first name given
    // wins (a command made of smaller ones keeps its own name).
    bool nameStep(const QString& name);
    void forgetName() { name_.clear(); }

    // Where the recording stands, and a return to it (a savepoint rolled
    // back inside a larger command).
    qsizetype mark() const { return recorded_.size(); }
    void rollBackTo(qsizetype mark);
    // The transaction was rolled back: nothing of it is kept.
    void forget()
    {
        recorded_.clear();
        totals_.reset();
    }
    bool hasChanges() const { return !recorded_.isEmpty(); }

    // Writes what was recorded since the transaction began as one step,
    // inside that transaction, just before it commits; `changes` is what
    // the command changed. Nothing is written for a command that changed no
    // row. Redo steps are dropped and the journal is kept within its bounds.
    void writeStep(const Database& db, Changes changes);

    // Undo or redo marked a step: the journal is read again before the
    // next step is written.
    void stepMarked() { totals_.reset(); }

    // While paused (undo and redo apply a step), nothing is recorded.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

private:
    static void preupdate(void* self, sqlite3* handle, int op, const char* database, const char* table,
                          long long oldRowid, long long newRowid);

    struct WriteStatements;
    // The statements that write steps, prepared once through `db` (a
    // Database moved elsewhere has them prepared anew).
    WriteStatements& statementsFor(const Database& db);
    // Drops the oldest steps beyond the journal's bounds; `newest` stays.
    void keepWithinBounds(WriteStatements& statements, qint64 newest);

    // What the journal holds, kept between commits so that its bounds cost
    // no reading of every step; read again when another connection has
    // written the file since, or this connection rolled back. Only this
    // recorder adds and drops steps on its connection (undo and redo only
    // mark them).
    struct JournalTotals {
        qint64 steps = 0;
        qint64 size = 0;
        bool anyUndone = false;
        qint64 dataVersion = 0;
        // With auto-vacuum the file shrinks as pages are freed.
        bool fileShrinks = false;
        // The share of the file's size the steps may take, as last read.
        double allowedSize = 0;
    };
    void readTotals(WriteStatements& statements, qint64 dataVersion);

    sqlite3* handle_;
    std::unique_ptr<WriteStatements> statements_;
    const Database* statementsOf_ = nullptr;
    std::optional<JournalTotals> totals_;
    QByteArray recorded_;
    QString name_;
    bool paused_ = false;
    // The table of the last change seen, and whether it is recorded.
    QByteArray lastTable_;
    bool lastTableRecorded_ = false;
};

// Starts recording the commands of `db` into its journal, when the file
// has the journal's tables and can be written; otherwise does nothing.
void attachUndoJournal(Database& db);

// Names the step of the command that commits while it lives, as shown
// after "Undo " and "Redo ": `UndoStep step(db, "erase of 3 expenses");`.
// A command left unnamed gets a name from what it changed. An outer
// command's name wins over an inner one's.
class UndoStep {
public:
    UndoStep(const Database& db, const QString& name);
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    ~UndoStep();

private:
    const Database& db_;
    bool named_ = false;
};

// "1 expense", "1,204 expenses": a count for a step's name, with the
// plural made by an "s".
QString countOf(qint64 count, const char* noun);

// The program's own upkeep, which is no command of the person's and which
// no one would undo (the month's follow-up rows written at opening): what
// is committed while it lives is not recorded.
class UnrecordedChanges {
public:
    explicit UnrecordedChanges(const Database& db);
    UnrecordedChanges(const UnrecordedChanges&) = delete;
    UnrecordedChanges& operator=(const UnrecordedChanges&) = delete;
    ~UnrecordedChanges();

private:
    UndoRecorder* recorder_;
    bool wasPaused_ = false;
};

// The step an undo or a redo would apply.
struct UndoStepInfo {
    qint64 id = 0;
    QString name;
};

// The newest step not undone, and the oldest undone one; nothing for a
// budget without a journal or that can only be read.
std::optional<UndoStepInfo> nextUndo(const Database& db);
std::optional<UndoStepInfo> nextRedo(const Database& db);

// An undo or redo refused because the budget has moved on since the step
// (or would break a rule of the budget): nothing was changed and the step
// stays in the journal.
class UndoRefused : public DbError {
public:
    using DbError::DbError;
};

// Undoes the newest step not undone (redoes the oldest undone one), in one
// transaction; returns the step's name. Throws UndoRefused, or DbError when
// the budget refuses the write; nothing is changed then.
QString undoLastStep(Database& db);
QString redoNextStep(Database& db);

} // namespace budget

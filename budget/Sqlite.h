#pragma once

#include "budget/Changes.h"
#include "budget/Money.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace budget {

// A refusal of the database engine, with the engine's own description.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& description, int code = 0, bool damageAnnounced = false)
        : std::runtime_error(description.toStdString()), code_(code), damageAnnounced_(damageAnnounced) {}
    QString description() const { return QString::fromStdString(what()); }
    int code() const { return code_; }
    // True for the failure that found the file damaged, for which the
    // database's damage observer was just called.
    bool damageAnnounced() const { return damageAnnounced_; }

private:
    int code_;
    bool damageAnnounced_;
};

// A write refused because the key it gives is already taken: a name that
// another row holds (letter case aside, in the program's own budgets).
class NameConflict : public DbError {
public:
    using DbError::DbError;
};

// The refusal of a write (or a read) while another program holds the
// budget's write lock beyond the time a statement waits for it: nothing of
// the statement was done.
class BudgetBusy : public DbError {
public:
    BudgetBusy(const QString& budgetPath, int code);
};

class Statement;
class UndoRecorder;

// One open SQLite connection; closed when destroyed.
//
// A database whose file turns out to be damaged is never written again:
// the first statement that meets SQLITE_CORRUPT or SQLITE_NOTADB marks it
// damaged (as does markDamaged(), for damage found by other means), and
// from then on every statement that would write is refused with
// damageDescription(). Statements that only read go on working.
//
// Every step of a statement runs under a time limit (setStepTimeLimit):
// a step that runs longer is stopped and refused with stepTooLongDescription(),
// having changed nothing.
//
// What each committed command changed is announced through notices()
// (Changes.h). The database tells by itself what a statement writes, from
// the tables and fields it names, and keeps it until the transaction
// commits (a statement outside a transaction commits as it ends); a
// rollback forgets it. Writers announce nothing themselves.
//
// With an undo recorder (UndoJournal.h), each committed command's row
// changes are written as one step of the budget's undo journal inside the
// command's own transaction; a statement that writes the budget outside a
// transaction runs in one of its own for that.
class Database {
public:
    Database();
    explicit Database(sqlite3* handle);
    Database(Database&& other) noexcept;
    // The budget moved in closes this one and keeps this place's notices
    // and their subscribers; nothing is announced (see replaceWith).
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const { return db_ != nullptr; }
    // The notices of what committed commands changed in the budget held
    // here. They belong to this place, not to one connection: views stay
    // subscribed when another budget is moved in.
    ChangeNotifier& notices() const;
    // Closes this budget, takes `other` in its place and announces
    // Change::WholeBudget: for a budget file replaced under the open one.
    void replaceWith(Database&& other);
    sqlite3* handle() const { return db_; }
    void close();

    // Runs statements that take no values (schema, pragmas).
    void exec(const QString& sql);
    Statement prepare(const QString& sql) const;
    int changes() const;
    bool isReadOnly() const;
    // True while a transaction is open on this connection.
    bool inTransaction() const;
    // The path of the main database file; empty for a closed or in-memory one.
    QString fileName() const;

    bool isDamaged() const { return damaged_; }
    // While the opening check of the budget still runs (behind the
    // window), the budget is open read-only: a refused write says so.
    void setBeingChecked(bool checking) { beingChecked_ = checking; }
    bool isBeingChecked() const { return beingChecked_; }
    // The checks of opening found the file sound (its full check, or a
    // record that it is as this program verified it); `asLastVerified`
    // when the file's own record said it is as this program last verified
    // and left it (VerifiedState.h), which spares it the check behind the
    // window too. Called once the connection that writes is open.
    void noteVerified(bool asLastVerified);
    bool wasFoundAsLastVerified() const;
    // True when another connection committed into the file since
    // noteVerified() (this connection's own commits do not count), or when
    // the file was never noted verified.
    bool changedSinceVerified() const;
    // True when the person is told of this failure by the damage notice:
    // this call marked it damaged and called the damage observer, or the
    // notice of an earlier call is still to be shown (`noticePending`).
    bool markDamaged() const;
    // `observer` is called once, when the database is first marked damaged
    // (possibly from inside a failing statement: it should only take note).
    // `noticePending`, when given, says whether the notice the observer gave
    // is still to be shown: a failure meanwhile (the other reads of one
    // window being built) is one the notice tells.
    void setDamageObserver(std::function<void()> observer, std::function<bool()> noticePending = {})
    {
        damageObserver_ = std::move(observer);
        damageNoticePending_ = std::move(noticePending);
    }
    // In plain words: the file is damaged, where it is, nothing is written.
    QString damageDescription() const;

    [[noreturn]] void fail(int code) const;

    // The longest one step of a statement may run; zero for no limit.
    void setStepTimeLimit(std::chrono::milliseconds limit);
    QString stepTooLongDescription() const;
    // Asked from inside the engine's work, every few thousand instructions,
    // while set: true stops the statement that runs (SQLITE_INTERRUPT). An
    // empty function removes it.
    void setInterruptCheck(std::function<bool()> check);
    // Steps `prepared` (a statement of this connection) under the time
    // limit; returns the engine's code.
    int step(sqlite3_stmt* prepared) const;

    // The recorder of this connection's commands; null for none.
    void setUndoRecorder(std::unique_ptr<UndoRecorder> recorder);
    UndoRecorder* undoRecorder() const;
    // While set, `check` also answers the engine's authorizer for every
    // statement prepared (SQLITE_OK, SQLITE_DENY...); an empty function
    // removes it.
    using AuthorizerCheck = std::function<int(int action, const char*, const char*, const char* database)>;
    void setAuthorizerCheck(AuthorizerCheck check);
    // Ends the open transaction: the recorded step first, then COMMIT.
    void commit() const;
    // The recording's place, and a return to it, for a savepoint.
    qsizetype recordingMark() const;
    void rollBackRecordingTo(qsizetype mark);

private:
    friend class Statement;
    struct Watch;

    // Prepares the first statement of `sql` (nullptr when it holds none);
    // `writes` receives what the statement changes when it runs.
    sqlite3_stmt* compile(const char* sql, int size, const char** tail, Changes* writes,
                          bool* writesBudget = nullptr) const;
    // A statement that writes `writes` ran to its end: outside a
    // transaction, what was written since the last commit is announced.
    void statementDone(Changes writes) const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<Watch> watch_; // where the engine's progress handler points
    mutable bool damaged_ = false;
    bool beingChecked_ = false;
    std::function<void()> damageObserver_;
    std::function<bool()> damageNoticePending_;
    mutable std::unique_ptr<ChangeNotifier> notices_; // made on first use
};

// True for the engine's codes that mean the file itself is damaged.
bool isDamageCode(int code);

// A prepared statement. Values are bound by position (1-based) and never
// joined into the SQL text.
class Statement {
public:
    Statement(const Database& db, const QString& sql);
    Statement(Statement&& other) noexcept
        : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), writes_(other.writes_),
          writesBudget_(other.writesBudget_), ownTransaction_(std::exchange(other.ownTransaction_, false)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& bind(int index, const QString& text);
    Statement& bind(int index, const char* text) { return bind(index, QString::fromUtf8(text)); }
    Statement& bind(int index, const std::optional<QString>& text);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64(value)); }
    Statement& bind(int index, Money amount) { return bind(index, qint64(amount.units())); }
    Statement& bind(int index, QDate date);
    Statement& bindNull(int index);

    template <typename... Values>
    Statement& bindAll(const Values&... values)
    {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // Steps once; true when a row is available.
    bool next();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes as the engine holds them, valid until the
    // next step: for comparing values without making a QString of each.
    QByteArrayView textBytes(int column) const;
    std::optional<QString> optionalText(int column) const;
    // Stored UTF-8 bytes (textBytes) as text, exactly as text() reads them:
    // for texts kept as bytes and made only when shown.
    static QString textFrom(QByteArrayView bytes);
    qint64 integer(int column) const;
    // Amounts and dates are read only in the forms the program writes
    // (whole ten-thousandths; 'YYYY-MM-DD'): any other stored form marks
    // the budget damaged and throws DbError. Null reads as 0 and as an
    // invalid date.
    Money money(int column) const;
    std::optional<Money> optionalMoney(int column) const;
    QDate date(int column) const;
    int columnCount() const;
    // The engine's statement, for values of any stored type.
    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Database;
    [[noreturn]] void refuseStoredForm() const;
    // Takes over a statement already prepared on `db`, which writes `writes`.
    Statement(const Database& db, sqlite3_stmt* prepared, Changes writes, bool writesBudget)
        : db_(&db), stmt_(prepared), writes_(writes), writesBudget_(writesBudget) {}
    int stepRecorded();

    const Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
    Changes writes_; // what running the statement changes in the budget
    bool writesBudget_ = false; // it writes a table of the budget (for the undo journal)
    bool ownTransaction_ = false; // it runs in a transaction it began itself
};

// Rolls back unless committed: a command that writes several rows is done
// whole or not at all.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// A part of a command that is done whole or not at all, and that may run
// inside a larger command: within an open transaction (or another
// savepoint) it is a savepoint of it, which nests; on its own it is a
// transaction of its own (BEGIN IMMEDIATE), committed by release(). Rolled
// back unless released.
//
// A failure that the engine answers by rolling back the whole transaction
// (an interrupted write, a full disk) takes the larger command with it:
// such a failure is the failure of the whole command.
class Savepoint {
public:
    explicit Savepoint(Database& db);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();
    void release();

private:
    Database& db_;
    bool outermost_;
    qsizetype recordingMark_ = 0;
    bool done_ = false;
};

// Stored form of a date: 'YYYY-MM-DD'.
QString storedDate(QDate date);
QDate dateFromStored(const QString& text);

} // namespace budget

#include "budget/Sqlite.h"

#include "budget/UndoJournal.h"

#include <QStringDecoder>

#include <sqlite3.h>

#include <cstring>

namespace budget {

namespace {

// Virtual machine instructions between two calls of the progress handler.
constexpr int ProgressInstructions = 4000;

bool sameName(const char* name, const char* expected)
{
    return QString::fromUtf8(name).compare(QString::fromUtf8(expected), Qt::CaseInsensitive) == 0;
}

// What writing `column` of `table` (a whole row when `column` is null)
// changes in the budget's terms. Tables of the program's own and temporary
// tables change nothing that a view shows.
Changes changeOf(const char* table, const char* column)
{
    if (sameName(table, "Dépenses"))
        return Change::Expenses;
    if (sameName(table, "Revenus"))
        return Change::Income;
    if (sameName(table, "Suivi"))
        return Change::Snapshots;
    if (sameName(table, "Mode"))
        return Change::Names;
    if (!sameName(table, "Type de dépenses"))
        return {};
    if (!column || sameName(column, "Type dépenses"))
        return Change::Names; // a category added, erased or renamed
    for (const char* planned : {"MontAveMois", "MontMaxMois", "MessAveMois", "MessMaxMois"})
        if (sameName(column, planned))
            return Change::Planning;
    return {}; // the category's recent stores and cities, its last payment mode
}

// The six tables of a budget, whose rows are the person's.
bool isBudgetTable(const char* table)
{
    for (const char* name : {"Dépenses", "Mode", "Type de dépenses", "Suivi", "Revenus", "Password"})
        if (sameName(table, name))
            return true;
    return false;
}

} // namespace

struct Database::Watch {
    using Clock = std::chrono::steady_clock;

    std::chrono::milliseconds limit{0};
    bool stepping = false;
    // Taken at the first call of the handler within a step, so that the
    // many short steps of a listing never read the clock.
    std::optional<Clock::time_point> stepEnd;
    bool stepTooLong = false;
    std::function<bool()> interruptCheck;

    // What the statement being prepared writes, and what the statements
    // run since the last commit wrote.
    Changes compiling;
    bool compilingWritesBudget = false;
    Changes pending;

    std::unique_ptr<UndoRecorder> recorder;
    // The connection's data version when the file was noted verified.
    std::optional<qint64> verifiedDataVersion;
    bool foundAsLastVerified = false;
    AuthorizerCheck check;
    // The row count of the command's last write, kept across the writes of
    // its undo step and the commit, until the next statement steps.
    std::optional<int> keptChanges;
    // Where the recording stood when the writing statement being stepped
    // began: a statement that fails midway leaves nothing of its own in
    // the transaction, nor in the recording.
    sqlite3_stmt* writing = nullptr;
    qsizetype writingMark = 0;

    // The engine asks it about every table and field a statement names, as
    // it prepares it; nothing is refused.
    static int authorize(void* self, int action, const char* table, const char* column, const char* database,
                         const char*)
    {
        auto* watch = static_cast<Watch*>(self);
        if (watch->check)
            if (const int answer = watch->check(action, table, column, database); answer != SQLITE_OK)
                return answer;
        if (action != SQLITE_INSERT && action != SQLITE_DELETE && action != SQLITE_UPDATE)
            return SQLITE_OK;
        if (!table || !database || std::strcmp(database, "main") != 0)
            return SQLITE_OK;
        watch->compiling |= changeOf(table, action == SQLITE_UPDATE ? column : nullptr);
        if (isBudgetTable(table))
            watch->compilingWritesBudget = true;
        return SQLITE_OK;
    }

    // Steps `prepared` under the time limit.
    int stepWithinLimit(sqlite3_stmt* prepared)
    {
        if (limit.count() <= 0)
            return sqlite3_step(prepared);
        // Steps may nest (a function called by the engine may read): the
        // outermost one keeps its end.
        if (stepping)
            return sqlite3_step(prepared);
        stepping = true;
        stepEnd.reset();
        stepTooLong = false;
        const int rc = sqlite3_step(prepared);
        stepping = false;
        return rc;
    }

    static void rolledBack(void* self)
    {
        auto* watch = static_cast<Watch*>(self);
        watch->pending = {};
        if (watch->recorder)
            watch->recorder->forget();
    }

    static int progress(void* self)
    {
        auto* watch = static_cast<Watch*>(self);
        if (watch->stepping) {
            const Clock::time_point now = Clock::now();
            if (!watch->stepEnd)
                watch->stepEnd = now + watch->limit;
            else if (now >= *watch->stepEnd) {
                watch->stepTooLong = true;
                return 1;
            }
        }
        return watch->interruptCheck && watch->interruptCheck() ? 1 : 0;
    }
};

Database::Database() = default;

Database::Database(sqlite3* handle) : db_(handle)
{
    if (db_) {
        watch_ = std::make_unique<Watch>();
        sqlite3_progress_handler(db_, ProgressInstructions, &Watch::progress, watch_.get());
        sqlite3_set_authorizer(db_, &Watch::authorize, watch_.get());
        sqlite3_rollback_hook(db_, &Watch::rolledBack, watch_.get());
    }
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), watch_(std::move(other.watch_)),
      damaged_(std::exchange(other.damaged_, false)), beingChecked_(std::exchange(other.beingChecked_, false)),
      damageObserver_(std::exchange(other.damageObserver_, {})),
      damageNoticePending_(std::exchange(other.damageNoticePending_, {})), notices_(std::move(other.notices_))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        watch_ = std::move(other.watch_);
        damaged_ = std::exchange(other.damaged_, false);
        beingChecked_ = std::exchange(other.beingChecked_, false);
        damageObserver_ = std::exchange(other.damageObserver_, {});
        damageNoticePending_ = std::exchange(other.damageNoticePending_, {});
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close()
{
    if (db_) {
        // A statement left unfinalized keeps the connection alive past this
        // point; it must not reach the handlers' state freed below.
        if (watch_)
            watch_->recorder.reset();
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        sqlite3_rollback_hook(db_, nullptr, nullptr);
        sqlite3_close_v2(std::exchange(db_, nullptr));
    }
    watch_.reset();
}

ChangeNotifier& Database::notices() const
{
    if (!notices_)
        notices_ = std::make_unique<ChangeNotifier>();
    return *notices_;
}

namespace {

// Moves on when another connection commits into the file, never for this
// connection's own commits.
qint64 dataVersion(const Database& db)
{
    Statement version = db.prepare(QStringLiteral("PRAGMA data_version"));
    version.next();
    return version.integer(0);
}

} // namespace

void Database::noteVerified(bool asLastVerified)
{
    if (!watch_)
        return;
    watch_->verifiedDataVersion = dataVersion(*this);
    watch_->foundAsLastVerified = asLastVerified;
}

bool Database::wasFoundAsLastVerified() const
{
    return watch_ && watch_->verifiedDataVersion && watch_->foundAsLastVerified;
}

bool Database::changedSinceVerified() const
{
    if (!watch_ || !watch_->verifiedDataVersion)
        return true;
    try {
        return dataVersion(*this) != *watch_->verifiedDataVersion;
    } catch (const DbError&) {
        return true;
    }
}

void Database::replaceWith(Database&& other)
{
    *this = std::move(other);
    emit notices().changed(Change::WholeBudget);
}

sqlite3_stmt* Database::compile(const char* sql, int size, const char** tail, Changes* writes,
                                bool* writesBudget) const
{
    if (watch_) {
        watch_->compiling = {};
        watch_->compilingWritesBudget = false;
    }
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql, size, &prepared, tail);
    if (rc != SQLITE_OK)
        fail(rc);
    *writes = watch_ ? watch_->compiling : Changes();
    if (writesBudget)
        *writesBudget = watch_ && watch_->compilingWritesBudget;
    return prepared;
}

void Database::setUndoRecorder(std::unique_ptr<UndoRecorder> recorder)
{
    if (watch_)
        watch_->recorder = std::move(recorder);
}

UndoRecorder* Database::undoRecorder() const { return watch_ ? watch_->recorder.get() : nullptr; }

void Database::setAuthorizerCheck(AuthorizerCheck check)
{
    if (watch_)
        watch_->check = std::move(check);
}

void Database::commit() const
{
    if (!watch_ || !watch_->recorder || !watch_->recorder->hasChanges()) {
        Statement(*this, QStringLiteral("COMMIT")).run();
        return;
    }
    const int changed = sqlite3_changes(db_);
    watch_->recorder->writeStep(*this, watch_->pending);
    Statement(*this, QStringLiteral("COMMIT")).run();
    watch_->keptChanges = changed;
}

qsizetype Database::recordingMark() const
{
    return watch_ && watch_->recorder ? watch_->recorder->mark() : 0;
}

void Database::rollBackRecordingTo(qsizetype mark)
{
    if (watch_ && watch_->recorder)
        watch_->recorder->rollBackTo(mark);
}

void Database::statementDone(Changes writes) const
{
    if (!watch_)
        return;
    watch_->pending |= writes;
    if (!watch_->pending || !sqlite3_get_autocommit(db_))
        return;
    const Changes committed = std::exchange(watch_->pending, {});
    emit notices().changed(committed);
}

void Database::setStepTimeLimit(std::chrono::milliseconds limit)
{
    if (watch_)
        watch_->limit = limit;
}

void Database::setInterruptCheck(std::function<bool()> check)
{
    if (watch_)
        watch_->interruptCheck = std::move(check);
}

QString Database::stepTooLongDescription() const
{
    const qint64 seconds = watch_ ? std::chrono::duration_cast<std::chrono::seconds>(watch_->limit).count() : 0;
    return QStringLiteral("The budget file %1 took more than %2 seconds to answer, so the command was stopped "
                          "and nothing was changed.")
        .arg(fileName())
        .arg(seconds);
}

int Database::step(sqlite3_stmt* prepared) const
{
    if (!watch_)
        return sqlite3_step(prepared);
    watch_->keptChanges.reset();
    if (watch_->recorder && !sqlite3_stmt_busy(prepared) && !sqlite3_stmt_readonly(prepared)) {
        watch_->writing = prepared;
        watch_->writingMark = watch_->recorder->mark();
    }
    const int rc = watch_->stepWithinLimit(prepared);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && watch_->recorder && watch_->writing == prepared)
        watch_->recorder->rollBackTo(watch_->writingMark);
    return rc;
}

bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Database::markDamaged() const
{
    if (damaged_)
        return damageNoticePending_ && damageNoticePending_();
    damaged_ = true;
    if (!damageObserver_)
        return false;
    damageObserver_();
    return true;
}

QString Database::fileName() const
{
    const char* name = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

BudgetBusy::BudgetBusy(const QString& budgetPath, int code)
    : DbError(QStringLiteral("Another program is writing the budget file %1, so nothing was saved into it. "
                             "Try again once it is done.")
                  .arg(budgetPath),
              code)
{
}

QString Database::damageDescription() const
{
    return QStringLiteral("The budget file %1 is damaged, so nothing more is written to it.").arg(fileName());
}

void Database::fail(int code) const
{
    if ((code & 0xff) == SQLITE_INTERRUPT && watch_ && watch_->stepTooLong)
        throw DbError(stepTooLongDescription(), code);
    if (isDamageCode(code)) {
        const bool announced = markDamaged();
        throw DbError(damageDescription(), code, announced);
    }
    // The refusals a person can act on are said in their words.
    if ((code & 0xff) == SQLITE_READONLY && beingChecked_)
        throw DbError(QStringLiteral("The budget file %1 is still being checked, so nothing was saved into it yet. "
                                     "Try again in a moment.")
                          .arg(fileName()),
                      code);
    if ((code & 0xff) == SQLITE_READONLY)
        throw DbError(QStringLiteral("The budget file %1 can only be read, so nothing was saved into it.").arg(fileName()),
                      code);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw BudgetBusy(fileName(), code);
    if ((code & 0xff) == SQLITE_FULL)
        throw DbError(QStringLiteral("The disk holding the budget file %1 is full, so nothing was saved into it.")
                          .arg(fileName()),
                      code);
    if (code == SQLITE_IOERR_WRITE)
        throw DbError(QStringLiteral("The budget file %1 could not be written (is the disk full?), so nothing was "
                                     "saved into it.")
                          .arg(fileName()),
                      code);
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    // A connection opened without extended codes answers the plain one.
    const int extended = (code == SQLITE_CONSTRAINT && db_) ? sqlite3_extended_errcode(db_) : code;
    if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE)
        throw NameConflict(message, extended);
    throw DbError(message, code);
}

void Database::exec(const QString& sql)
{
    if (!db_)
        throw DbError(QStringLiteral("No budget is open."));
    // One statement after the other, each stepped as prepared statements
    // are, so that a damaged budget refuses the writes among them.
    const QByteArray utf8 = sql.toUtf8();
    const char* rest = utf8.constData();
    const char* const end = rest + utf8.size();
    while (rest < end) {
        const char* tail = nullptr;
        Changes writes;
        bool writesBudget = false;
        sqlite3_stmt* prepared = compile(rest, int(end - rest), &tail, &writes, &writesBudget);
        rest = tail;
        if (prepared)
            Statement(*this, prepared, writes, writesBudget).run();
    }
}

Statement Database::prepare(const QString& sql) const { return Statement(*this, sql); }

int Database::changes() const
{
    return watch_ && watch_->keptChanges ? *watch_->keptChanges : sqlite3_changes(db_);
}

bool Database::isReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

bool Database::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

Statement::Statement(const Database& db, const QString& sql) : db_(&db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("No budget is open."));
    const QByteArray utf8 = sql.toUtf8();
    stmt_ = db.compile(utf8.constData(), int(utf8.size()), nullptr, &writes_, &writesBudget_);
}

Statement::~Statement()
{
    // Left before its end: what it began is not kept.
    if (ownTransaction_ && db_->isOpen() && db_->inTransaction())
        sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const int rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        db_->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& text)
{
    return text ? bind(index, *text) : bindNull(index);
}

Statement& Statement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        db_->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, QDate date)
{
    return date.isValid() ? bind(index, storedDate(date)) : bindNull(index);
}

Statement& Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        db_->fail(rc);
    return *this;
}

bool Statement::next()
{
    if (db_->isDamaged() && !sqlite3_stmt_readonly(stmt_))
        throw DbError(db_->damageDescription(), SQLITE_CORRUPT);
    const int rc = stepRecorded();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        db_->statementDone(writes_);
        if (std::exchange(ownTransaction_, false)) {
            try {
                db_->commit();
            } catch (...) {
                if (db_->inTransaction())
                    sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        return false;
    }
    sqlite3_reset(stmt_);
    if (std::exchange(ownTransaction_, false) && db_->inTransaction())
        sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    db_->fail(rc);
}

int Statement::stepRecorded()
{
    // A write of the budget outside a transaction, on a connection that
    // records its commands: it becomes a command of its own, so that its
    // step is written with it.
    if (writesBudget_ && !ownTransaction_ && db_->undoRecorder() && !db_->inTransaction() &&
        !sqlite3_stmt_busy(stmt_)) {
        Statement(*db_, QStringLiteral("BEGIN IMMEDIATE")).run();
        ownTransaction_ = true;
    }
    return db_->step(stmt_);
}

void Statement::run()
{
    while (next()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

QByteArrayView Statement::textBytes(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data)
        return QString();
    return textFrom(QByteArrayView(data, sqlite3_column_bytes(stmt_, column)));
}

QString Statement::textFrom(QByteArrayView bytes)
{
    // QString::fromUtf8 drops a leading byte order mark; a stored text is
    // read back exactly, U+FEFF included.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

std::optional<QString> Statement::optionalText(int column) const
{
    // The engine gives a null pointer for Null (and for what it could not
    // convert): only then is the type asked, one call less per cell read.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data)
        return isNull(column) ? std::nullopt : std::optional<QString>(QString());
    return textFrom(QByteArrayView(data, sqlite3_column_bytes(stmt_, column)));
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

void Statement::refuseStoredForm() const
{
    const bool announced = db_->markDamaged();
    throw DbError(db_->damageDescription(), SQLITE_CORRUPT, announced);
}

Money Statement::money(int column) const
{
    // Amounts are written as whole ten-thousandths; a real number or a text
    // in their place was not written by the program, and reading it as a
    // figure would make one up.
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_INTEGER && type != SQLITE_NULL)
        refuseStoredForm();
    return Money::fromUnits(integer(column));
}

std::optional<Money> Statement::optionalMoney(int column) const
{
    const int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_NULL)
        return std::nullopt;
    if (type != SQLITE_INTEGER)
        refuseStoredForm();
    return Money::fromUnits(integer(column));
}

QDate Statement::date(int column) const
{
    const int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_NULL)
        return QDate();
    if (type != SQLITE_TEXT)
        refuseStoredForm();
    const QString stored = text(column);
    const QDate date = dateFromStored(stored);
    if (stored.size() != 10 || !date.isValid())
        refuseStoredForm();
    return date;
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

Transaction::Transaction(Database& db) : db_(db) { db_.exec(QStringLiteral("BEGIN IMMEDIATE")); }

Transaction::~Transaction()
{
    if (!done_ && db_.isOpen())
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

namespace {

constexpr const char* SavepointName = "budgora_part";

} // namespace

Savepoint::Savepoint(Database& db) : db_(db), outermost_(!db.inTransaction()), recordingMark_(db.recordingMark())
{
    db_.exec(outermost_ ? QStringLiteral("BEGIN IMMEDIATE")
                        : QStringLiteral("SAVEPOINT ") + QString::fromLatin1(SavepointName));
}

Savepoint::~Savepoint()
{
    if (done_ || !db_.isOpen())
        return;
    // Savepoints of one name nest: each statement names the innermost one.
    // Nothing to undo when the engine has already rolled the transaction back.
    if (outermost_) {
        if (db_.inTransaction())
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    const QByteArray undo = QByteArray("ROLLBACK TO ") + SavepointName + "; RELEASE " + SavepointName;
    sqlite3_exec(db_.handle(), undo.constData(), nullptr, nullptr, nullptr);
    db_.rollBackRecordingTo(recordingMark_);
}

void Savepoint::release()
{
    if (outermost_)
        db_.commit();
    else
        db_.exec(QStringLiteral("RELEASE ") + QString::fromLatin1(SavepointName));
    done_ = true;
}

QString storedDate(QDate date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QDate dateFromStored(const QString& text)
{
    // The stored form read digit by digit: listings read thousands of dates.
    if (text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        int fields[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool digits = true;
        for (int f = 0; f < 3 && digits; ++f)
            for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
                const char16_t c = text[i].unicode();
                digits = digits && c >= u'0' && c <= u'9';
                fields[f] = fields[f] * 10 + (c - u'0');
            }
        if (digits)
            return QDate(fields[0], fields[1], fields[2]); // invalid when it names no day
    }
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace budget

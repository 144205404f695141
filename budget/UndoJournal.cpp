// The pre-update hook's functions are declared only with this option, which
// Debian's SQLite is built with.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "budget/UndoJournal.h"

#include "budget/Money.h"

#include <QHash>
#include <QScopeGuard>
#include <QStringList>

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace budget {

namespace {

// A step's rows are written in parts of about this many bytes, each
// compressed on its own.
constexpr qsizetype PartBytes = 256 * 1024;

// A step smaller than this is kept as it is in its own row (where the
// file's format has the column for it), not compressed in parts: setting
// up the compressor and writing a second table cost more than a single
// save's whole step.
constexpr qsizetype InlineStepBytes = 1024;

// The stored form of the recorded changes, one after the other:
//   change := op table-name-length table-name column-count [old values] [new values]
//   value  := type payload
// op is 'I' (new values only), 'D' (old values only) or 'U' (both); the
// table name is at most 255 bytes of UTF-8, the column count two bytes.
enum ValueType : char { NullValue = 0, IntegerValue = 1, RealValue = 2, TextValue = 3, BlobValue = 4 };

// Copies the bytes as they lie in memory, so numbers and sizes are stored in the machine's own
// byte order; readValue and readChanges read them back with memcpy in that same order.
void appendBytes(QByteArray& out, const void* data, qsizetype size)
{
    out.append(static_cast<const char*>(data), size);
}

// Encodes one value as a type byte and its payload: 8 bytes for an integer or a real, a 4-byte
// length then the bytes for a text or blob, and the type byte alone for anything else. The integer
// 5 takes 9 bytes: 1, then its eight bytes. rowKey uses the same encoding, so a row read back from
// a table can be compared byte for byte with a recorded one.
void appendValue(QByteArray& out, sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_value_int64(value);
        out.append(IntegerValue);
        appendBytes(out, &number, sizeof number);
        break;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        out.append(RealValue);
        appendBytes(out, &number, sizeof number);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, so sqlite3_value_bytes counts the bytes of the
        // UTF-8 form that sqlite3_value_text has just produced.
        const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
        const void* data = text ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        const quint32 size = quint32(sqlite3_value_bytes(value));
        out.append(text ? TextValue : BlobValue);
        appendBytes(out, &size, sizeof size);
        appendBytes(out, data, size);
        break;
    }
    default:
        out.append(NullValue);
    }
}

// The six tables of a budget: their rows are the person's, and only they
// are recorded (the program's own tables and another tool's are not).
bool isBudgetTable(const char* table)
{
    // Compares without letter case, so "revenus" and "REVENUS" both count. Both names are decoded
    // from UTF-8 so that the accented names compare as letters.
    for (const char* name : {"Dépenses", "Mode", "Type de dépenses", "Suivi", "Revenus", "Password"})
        if (QString::fromUtf8(table).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One stored value, read in place.
struct ValueView {
    // One of the ValueType codes; NullValue has no payload.
    char type = NullValue;
    // Points into the buffer the value was read from and owns nothing, so that buffer must outlive
    // the view.
    const char* payload = nullptr;
    quint32 size = 0;

    // memcpy rather than a cast, since the payload sits at any offset in the byte stream and need
    // not be aligned.
    qint64 integer() const
    {
        qint64 number = 0;
        std::memcpy(&number, payload, sizeof number);
        return number;
    }
    double real() const
    {
        double number = 0;
        std::memcpy(&number, payload, sizeof number);
        return number;
    }
};

// Reads the value at `at` (within `end`) and moves past it; throws on a
// stored form that does not hold together.
ValueView readValue(const char*& at, const char* end)
{
    // Throws unless at least `bytes` remain before `end`. Each read is checked this way before the
    // pointer moves, so a cut-off journal fails instead of reading past its end.
    auto require = [&](qsizetype bytes) {
        if (end - at < bytes)
            throw DbError(QStringLiteral("The undo journal of the budget is damaged."));
    };
    require(1);
    ValueView value;
    value.type = *at++;
    // A type byte outside the five codes means the stream is out of step, and the function throws
    // instead of guessing a length.
    switch (value.type) {
    case NullValue:
        break;
    case IntegerValue:
    case RealValue:
        require(8);
        value.payload = at;
        value.size = 8;
        at += 8;
        break;
    case TextValue:
    case BlobValue:
        require(4);
        std::memcpy(&value.size, at, 4);
        at += 4;
        // The stored length is checked against what remains, so a text claiming more bytes than
        // the buffer holds is refused.
        require(value.size);
        value.payload = at;
        at += value.size;
        break;
    default:
        throw DbError(QStringLiteral("The undo journal of the budget is damaged."));
    }
    return value;
}

// One row's values as stored: the bytes are also the row's key.
struct RowValues {
    QByteArray bytes;
    std::vector<ValueView> values; // point into `bytes`'s source buffer
};

// One decoded change. The views point into the bytes that readChanges was given, so that buffer
// must stay alive while the changes are used.
struct RecordedChange {
    char op = 0;
    QString table;
    int columns = 0;
    QByteArrayView before; // the encoded old values ('D', 'U')
    QByteArrayView after;  // the encoded new values ('I', 'U')
};

// Walks `columns` values, checking each one, and returns the span that covers them all. It throws
// when the row runs past `end`.
QByteArrayView readRow(const char*& at, const char* end, int columns)
{
    const char* start = at;
    for (int i = 0; i < columns; ++i)
        readValue(at, end);
    return QByteArrayView(start, at - start);
}

// Splits a step's bytes into changes in their recorded order. Any truncation, unknown op or bad
// value throws DbError, so a step is applied whole or not at all.
std::vector<RecordedChange> readChanges(const QByteArray& data)
{
    std::vector<RecordedChange> changes;
    const char* at = data.constData();
    const char* const end = at + data.size();
    while (at < end) {
        // At least the op byte and the name-length byte must remain.
        if (end - at < 2)
            throw DbError(QStringLiteral("The undo journal of the budget is damaged."));
        RecordedChange change;
        change.op = *at++;
        const int nameSize = static_cast<unsigned char>(*at++);
        // Then the name and the two count bytes must fit. For 'D' on "Suivi" the header takes 1 +
        // 1 + 5 + 2 = 9 bytes before the old values.
        if (end - at < nameSize + 2 || (change.op != 'I' && change.op != 'D' && change.op != 'U'))
            throw DbError(QStringLiteral("The undo journal of the budget is damaged."));
        change.table = QString::fromUtf8(at, nameSize);
        at += nameSize;
        quint16 columns = 0;
        std::memcpy(&columns, at, 2);
        at += 2;
        change.columns = columns;
        // 'I' has no old values and 'D' no new ones; 'U' carries both, the old ones first, as
        // preupdate writes them.
        if (change.op != 'I')
            change.before = readRow(at, end, columns);
        if (change.op != 'D')
            change.after = readRow(at, end, columns);
        changes.push_back(change);
    }
    return changes;
}

// Decodes exactly `columns` values. It throws if the row holds fewer, and the views point into the
// row's own data.
std::vector<ValueView> valuesOf(QByteArrayView row, int columns)
{
    std::vector<ValueView> values;
    values.reserve(std::size_t(columns));
    const char* at = row.data();
    const char* const end = at + row.size();
    for (int i = 0; i < columns; ++i)
        values.push_back(readValue(at, end));
    return values;
}

// SQLITE_TRANSIENT makes SQLite copy the text or blob, so the statement keeps no pointer into the
// journal buffer. Any other type binds NULL, and a failing bind goes to db.fail.
void bindValue(const Database& db, sqlite3_stmt* statement, int index, const ValueView& value)
{
    int rc = SQLITE_OK;
    switch (value.type) {
    case IntegerValue:
        rc = sqlite3_bind_int64(statement, index, value.integer());
        break;
    case RealValue:
        rc = sqlite3_bind_double(statement, index, value.real());
        break;
    case TextValue:
        rc = sqlite3_bind_text(statement, index, value.payload, int(value.size), SQLITE_TRANSIENT);
        break;
    case BlobValue:
        rc = sqlite3_bind_blob(statement, index, value.payload, int(value.size), SQLITE_TRANSIENT);
        break;
    default:
        rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK)
        db.fail(rc);
}

// Doubles any double quote inside the name. a"b becomes "a""b", so table and column names can be
// put into SQL as identifiers.
QString quotedName(const QString& name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + '"'; }

// A row in the words of the person: what kind of row, and its values.
QString describeRow(const QString& table, const QStringList& columns, QByteArrayView row, int count)
{
    // Keyed by the lower-case table name, as `table` is lowered before the lookup. Any other table
    // falls back to "a row of <name>".
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("dépenses"), QStringLiteral("the expense")},
        {QStringLiteral("revenus"), QStringLiteral("the income")},
        {QStringLiteral("mode"), QStringLiteral("the payment mode")},
        {QStringLiteral("type de dépenses"), QStringLiteral("the category")},
        {QStringLiteral("suivi"), QStringLiteral("the planning of")},
        {QStringLiteral("password"), QStringLiteral("the password")},
    };
    const QString kind = kinds.value(table.toLower(), QStringLiteral("a row of %1").arg(table));
    QStringList shown;
    const std::vector<ValueView> values = valuesOf(row, count);
    // At most five values are shown. NULLs and blobs add nothing and do not use up one of the
    // five.
    for (int i = 0; i < count && shown.size() < 5; ++i) {
        const ValueView& value = values[std::size_t(i)];
        const QString column = i < columns.size() ? columns[i] : QString();
        // A column whose name starts with "Mont", in any letter case, holds an amount in units and
        // is shown through Money. Other integers are shown as plain numbers.
        const bool amount = column.startsWith(QStringLiteral("Mont"), Qt::CaseInsensitive);
        switch (value.type) {
        case IntegerValue:
            shown << (amount ? Money::fromUnits(value.integer()).toPlainText(QLatin1Char('.'))
                             : QString::number(value.integer()));
            break;
        case RealValue:
            shown << QString::number(value.real());
            break;
        case TextValue:
            shown << QString::fromUtf8(value.payload, value.size);
            break;
        default:
            break;
        }
    }
    return QStringLiteral("%1 %2").arg(kind, shown.join(QStringLiteral(", ")));
}

// The work of one step on one table: its columns, the statements that
// write it, and (for a step of many rows) its rows by value.
class TableWork {
public:
    TableWork(const Database& db, const QString& table, qsizetype changeCount) : db_(db), table_(table)
    {
        Statement info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid"));
        info.bind(1, table);
        while (info.next())
            columns_ << info.text(0);
        // Looking each row up is quicker for a few rows; reading the whole
        // table once is quicker for many.
        hashed_ = changeCount > 200;
    }

    const QStringList& columns() const { return columns_; }

    // The rowid of one row holding exactly `row`, taken (it will not be
    // found again); nothing when there is none.
    std::optional<qint64> take(QByteArrayView row)
    {
        if (hashed_) {
            loadRows();
            const auto found = rows_.find(row.toByteArray());
            if (found == rows_.end())
                return std::nullopt;
            const qint64 rowid = found.value();
            rows_.erase(found);
            return rowid;
        }
        // The lookup statement is built on first use. It has one "IS ?n" condition per column, and
        // IS matches NULL with NULL where = would not.
        if (!find_) {
            QStringList conditions;
            for (int i = 0; i < columns_.size(); ++i)
                conditions << QStringLiteral("%1 IS ?%2").arg(quotedName(columns_[i])).arg(i + 1);
            find_ = std::make_unique<Statement>(db_.prepare(QStringLiteral("SELECT rowid, * FROM main.%1 WHERE %2")
                                                                .arg(quotedName(table_), conditions.join(" AND "))));
        }
        // The reset ends the previous search before the new values are bound.
        find_->reset();
        const std::vector<ValueView> values = valuesOf(row, int(columns_.size()));
        for (int i = 0; i < columns_.size(); ++i)
            bindValue(db_, find_->handle(), i + 1, values[std::size_t(i)]);
        // The engine's comparison may follow a field's collation: the row
        // found must hold the very values.
        while (find_->next())
            if (rowKey(find_->handle()) == row) {
                const qint64 rowid = find_->integer(0);
                // The reset ends the statement's read as soon as a row is found, without stepping
                // the remaining candidates.
                find_->reset();
                return rowid;
            }
        return std::nullopt;
    }

    void erase(qint64 rowid)
    {
        // Prepared once per table and step, then reused for every delete.
        if (!erase_)
            erase_ = std::make_unique<Statement>(
                db_.prepare(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?1").arg(quotedName(table_))));
        erase_->reset();
        erase_->bind(1, rowid);
        erase_->run();
    }

    // Binds every column, rowid aside, so the table assigns a new rowid. NameConflict, thrown
    // elsewhere, is caught by applyStep.
    void insert(QByteArrayView row)
    {
        if (!insert_) {
            QStringList names;
            QStringList places;
            for (int i = 0; i < columns_.size(); ++i) {
                names << quotedName(columns_[i]);
                places << QStringLiteral("?%1").arg(i + 1);
            }
            insert_ = std::make_unique<Statement>(db_.prepare(QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                                                  .arg(quotedName(table_), names.join(','),
                                                                       places.join(','))));
        }
        insert_->reset();
        const std::vector<ValueView> values = valuesOf(row, int(columns_.size()));
        for (int i = 0; i < columns_.size(); ++i)
            bindValue(db_, insert_->handle(), i + 1, values[std::size_t(i)]);
        insert_->run();
        // Once the hash is loaded, the new row is added to it. A later change in the same step can
        // then find the row just inserted.
        if (hashed_ && loaded_)
            rows_.insert(row.toByteArray(), sqlite3_last_insert_rowid(db_.handle()));
    }

    // Sets the fields of `rowid` that differ between `from` and `to` to
    // their values in `to`.
    void rewrite(qint64 rowid, QByteArrayView from, QByteArrayView to)
    {
        const int count = int(columns_.size());
        const std::vector<ValueView> before = valuesOf(from, count);
        const std::vector<ValueView> after = valuesOf(to, count);
        // A mask of one '0' or '1' per column. With four columns and only the third changed, the
        // mask is "0010", and the cached statement reads SET "c3" = ?3 WHERE rowid = ?5.
        QByteArray changed(count, '0');
        for (int i = 0; i < count; ++i) {
            const ValueView& a = before[std::size_t(i)];
            const ValueView& b = after[std::size_t(i)];
            // Values differ when their type, size or bytes differ. The size test keeps memcmp from
            // running on NULLs, which have no payload.
            if (a.type != b.type || a.size != b.size || (a.size && std::memcmp(a.payload, b.payload, a.size) != 0))
                changed[i] = '1';
        }
        // One UPDATE is prepared per mask and reused. The parameters of unchanged columns are
        // never bound, so they stay NULL and are unused.
        std::unique_ptr<Statement>& update = updates_[changed];
        if (!update) {
            QStringList sets;
            for (int i = 0; i < count; ++i)
                if (changed[i] == '1')
                    sets << QStringLiteral("%1 = ?%2").arg(quotedName(columns_[i])).arg(i + 1);
            update = std::make_unique<Statement>(db_.prepare(QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid = ?%3")
                                                                 .arg(quotedName(table_), sets.join(','))
                                                                 .arg(count + 1)));
        }
        update->reset();
        for (int i = 0; i < count; ++i)
            if (changed[i] == '1')
                bindValue(db_, update->handle(), i + 1, after[std::size_t(i)]);
        update->bind(count + 1, rowid);
        update->run();
        // take already removed the old key, so the hash now holds the row under its new values.
        if (hashed_ && loaded_)
            rows_.insert(to.toByteArray(), rowid);
    }

private:
    // Column 0 is the rowid and is skipped. The rest are encoded as appendValue encodes them,
    // which makes the key equal to a recorded row with the same values.
    static QByteArray rowKey(sqlite3_stmt* statement)
    {
        QByteArray key;
        const int count = sqlite3_column_count(statement);
        for (int i = 1; i < count; ++i)
            appendValue(key, sqlite3_column_value(statement, i));
        return key;
    }

    // Runs at most once per TableWork. Rows inserted or rewritten afterwards are kept in the hash
    // by insert and rewrite.
    void loadRows()
    {
        if (loaded_)
            return;
        Statement all = db_.prepare(QStringLiteral("SELECT rowid, * FROM main.%1").arg(quotedName(table_)));
        while (all.next())
            rows_.insert(rowKey(all.handle()), all.integer(0));
        loaded_ = true;
    }

    // A reference: a TableWork must not outlive the Database, and applyStep clears them before it
    // commits.
    const Database& db_;
    QString table_;
    QStringList columns_;
    bool hashed_ = false;
    bool loaded_ = false;
    QMultiHash<QByteArray, qint64> rows_;
    std::unique_ptr<Statement> find_;
    std::unique_ptr<Statement> erase_;
    std::unique_ptr<Statement> insert_;
    // Keyed by the changed-fields mask built in rewrite.
    std::map<QByteArray, std::unique_ptr<Statement>> updates_;
};

// False for a closed or read-only budget, or one without a recorder, before the schema is even
// consulted. Otherwise true only when the steps table exists.
bool hasJournal(const Database& db)
{
    if (!db.isOpen() || !db.undoRecorder() || db.isReadOnly())
        return false;
    Statement table = db.prepare(QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = 'budgora_undo_steps'"));
    return table.next();
}

// For redo it takes the oldest undone step, for undo the newest step not undone. With steps 1 to 5
// and steps 4 and 5 undone, undo gives 3 and redo gives 4.
std::optional<UndoStepInfo> stepWhere(const Database& db, bool undone)
{
    if (!hasJournal(db))
        return std::nullopt;
    Statement step = db.prepare(undone ? QStringLiteral("SELECT step, name FROM budgora_undo_steps WHERE undone = 1 "
                                                        "ORDER BY step LIMIT 1")
                                       : QStringLiteral("SELECT step, name FROM budgora_undo_steps WHERE undone = 0 "
                                                        "ORDER BY step DESC LIMIT 1"));
    if (!step.next())
        return std::nullopt;
    return UndoStepInfo{step.integer(0), step.text(1)};
}

// True when the journal's steps can hold their changes in their own row
// (format version 3 on).
bool hasInlineSteps(const Database& db)
{
    Statement column = db.prepare(
        QStringLiteral("SELECT 1 FROM pragma_table_info('budgora_undo_steps', 'main') WHERE name = 'data'"));
    return column.next();
}

// Uses the step's inline data when that column exists and holds a value. Otherwise it joins the
// step's parts, uncompressed, in part order. A step with neither yields no bytes and so no
// changes.
QByteArray stepRows(const Database& db, qint64 step)
{
    if (hasInlineSteps(db)) {
        Statement inlined = db.prepare(QStringLiteral("SELECT data FROM budgora_undo_steps WHERE step = ?1"));
        inlined.bind(1, step);
        if (inlined.next() && !inlined.isNull(0)) {
            const void* data = sqlite3_column_blob(inlined.handle(), 0);
            return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(inlined.handle(), 0));
        }
    }
    Statement parts = db.prepare(QStringLiteral("SELECT data FROM budgora_undo_parts WHERE step = ?1 ORDER BY part"));
    parts.bind(1, step);
    QByteArray rows;
    while (parts.next()) {
        const void* data = sqlite3_column_blob(parts.handle(), 0);
        const int size = sqlite3_column_bytes(parts.handle(), 0);
        const QByteArray part = qUncompress(static_cast<const uchar*>(data), size);
        // qUncompress gives an empty array when it fails. An empty result from a non-empty part is
        // therefore taken as damage, while an empty part stays empty.
        if (part.isEmpty() && size > 0)
            throw DbError(QStringLiteral("The undo journal of the budget is damaged."));
        rows += part;
    }
    return rows;
}

// Applies the next step backward (undo) or forward (redo) in a single transaction. It first reads
// the step, then checks that every row still holds the recorded values while writing, and marks
// the step last. Any refusal throws before the commit.
QString applyStep(Database& db, bool undo)
{
    const QString verb = undo ? QStringLiteral("undo") : QStringLiteral("redo");
    if (!hasJournal(db))
        throw UndoRefused(QStringLiteral("This budget keeps no steps to %1.").arg(verb));
    // Pauses the recorder, so the rows written here are not recorded as a new step.
    const UnrecordedChanges applying(db);
    Transaction transaction(db);
    // Read under the write lock: another program may have changed it.
    const std::optional<UndoStepInfo> step = stepWhere(db, /*undone=*/!undo);
    if (!step)
        throw UndoRefused(QStringLiteral("There is nothing to %1.").arg(verb));
    const QByteArray rows = stepRows(db, step->id);
    const std::vector<RecordedChange> changes = readChanges(rows);

    // Counts each table's changes so that TableWork can choose between lookups and the hash.
    std::map<QString, qsizetype> perTable;
    for (const RecordedChange& change : changes)
        ++perTable[change.table];
    std::map<QString, std::unique_ptr<TableWork>> tables;
    for (const auto& [table, count] : perTable)
        tables[table] = std::make_unique<TableWork>(db, table, count);

    // Builds the exception rather than throwing it, so each caller can write "throw refuse(...)".
    auto refuse = [&](const QString& why) {
        return UndoRefused(QStringLiteral("The %1 of \u201c%2\u201d was refused, and nothing was changed: %3")
                               .arg(verb, step->name, why));
    };
    const auto apply = [&](const RecordedChange& change) {
        // Every change's table is in `tables`, since the map was built from these same changes.
        TableWork& table = *tables[change.table];
        if (table.columns().size() != change.columns)
            throw refuse(QStringLiteral("the fields of %1 are no longer those the step recorded.").arg(change.table));
        // What the budget holds now for this change, and what it is to hold.
        const char op = undo ? (change.op == 'I' ? 'D' : change.op == 'D' ? 'I' : 'U') : change.op;
        const QByteArrayView now = undo ? change.after : change.before;
        const QByteArrayView wanted = undo ? change.before : change.after;
        if (op == 'I') {
            try {
                table.insert(wanted);
            } catch (const NameConflict&) {
                throw refuse(QStringLiteral("%1 cannot come back, as the budget holds one of that name again.")
                                 .arg(describeRow(change.table, table.columns(), wanted, change.columns)));
            }
            return;
        }
        const std::optional<qint64> rowid = table.take(now);
        if (!rowid)
            throw refuse(QStringLiteral("%1 has been changed or erased since.")
                             .arg(describeRow(change.table, table.columns(), now, change.columns)));
        if (op == 'D')
            table.erase(*rowid);
        else
            try {
                table.rewrite(*rowid, now, wanted);
            } catch (const NameConflict&) {
                throw refuse(QStringLiteral("%1 cannot come back, as the budget holds one of that name again.")
                                 .arg(describeRow(change.table, table.columns(), wanted, change.columns)));
            }
    };
    // An undo runs the changes newest first. A row inserted and then updated in the step is first
    // updated back, then deleted, so each change finds the row as it left it.
    if (undo)
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            apply(*change);
    else
        for (const RecordedChange& change : changes)
            apply(change);

    // Marks the step undone (1) or done again (0), inside the same transaction as its rows.
    Statement mark = db.prepare(QStringLiteral("UPDATE budgora_undo_steps SET undone = ?1 WHERE step = ?2"));
    mark.bindAll(undo ? 1 : 0, step->id).run();
    if (UndoRecorder* recorder = db.undoRecorder())
        recorder->stepMarked();
    // Releases every prepared statement of the step before the commit.
    tables.clear();
    transaction.commit();
    return step->name;
}

} // namespace

// The two tables of the journal. Steps are numbered by their rowid, and each step's parts are
// keyed by step and part number.
QStringList undoJournalStatements()
{
    return {
        // One row per step, in the order the commands were done; `undone`
        // marks the steps a redo would apply again (always the newest ones).
        QStringLiteral("CREATE TABLE budgora_undo_steps (step INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                       "changes INTEGER NOT NULL, undone INTEGER NOT NULL DEFAULT 0 CHECK (undone IN (0, 1)), "
                       "size INTEGER NOT NULL)"),
        // The rows each step changed, by value, in compressed parts.
        QStringLiteral("CREATE TABLE budgora_undo_parts (step INTEGER NOT NULL, part INTEGER NOT NULL, "
                       "data BLOB NOT NULL, PRIMARY KEY (step, part))"),
    };
}

// Prepared once for the connection: a single save's step would otherwise
// cost more in preparing statements than in writing.
struct UndoRecorder::WriteStatements {
    // Needs the journal tables to exist, since every statement names them. The inline insert is
    // prepared only when the data column does.
    explicit WriteStatements(const Database& db)
        : dataVersion(db.prepare(QStringLiteral("PRAGMA data_version"))),
          totals(db.prepare(QStringLiteral("SELECT count(*), coalesce(sum(size), 0), coalesce(max(undone), 0) "
                                           "FROM budgora_undo_steps"))),
          fileSize(db.prepare(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"))),
          autoVacuum(db.prepare(QStringLiteral("SELECT auto_vacuum FROM pragma_auto_vacuum"))),
          insertStep(db.prepare(QStringLiteral("INSERT INTO budgora_undo_steps (name, changes, size) "
                                               "VALUES (?1, ?2, ?3)"))),
          inlineSteps(hasInlineSteps(db)),
          insertPart(db.prepare(QStringLiteral("INSERT INTO budgora_undo_parts (step, part, data) "
                                               "VALUES (?1, ?2, ?3)"))),
          oldest(db.prepare(QStringLiteral("SELECT step, size FROM budgora_undo_steps ORDER BY step"))),
          dropPartsUpTo(db.prepare(QStringLiteral("DELETE FROM budgora_undo_parts WHERE step <= ?1"))),
          dropStepsUpTo(db.prepare(QStringLiteral("DELETE FROM budgora_undo_steps WHERE step <= ?1")))
    {
        if (inlineSteps)
            insertInlineStep.emplace(db.prepare(QStringLiteral("INSERT INTO budgora_undo_steps "
                                                               "(name, changes, size, data) VALUES (?1, ?2, ?3, ?4)")));
    }

    Statement dataVersion;
    Statement totals;
    Statement fileSize;
    Statement autoVacuum;
    Statement insertStep;
    bool inlineSteps;
    std::optional<Statement> insertInlineStep; // where the format has steps' own data
    Statement insertPart;
    Statement oldest;
    Statement dropPartsUpTo;
    Statement dropStepsUpTo;
};

// Adds the data column that hasInlineSteps looks for.
QStringList undoInlineStepStatements()
{
    // A small step's changes, as they are, in its own row; NULL for a step
    // kept in budgora_undo_parts.
    return {QStringLiteral("ALTER TABLE budgora_undo_steps ADD COLUMN data BLOB")};
}

// Installs the hook with this recorder as its context, so the recorder must stay alive while the
// hook is set.
UndoRecorder::UndoRecorder(sqlite3* handle) : handle_(handle)
{
    sqlite3_preupdate_hook(handle_, &UndoRecorder::preupdate, this);
}

// Removes the hook, so SQLite never calls it with a destroyed recorder.
UndoRecorder::~UndoRecorder() { sqlite3_preupdate_hook(handle_, nullptr, nullptr); }

// The first name given wins. A nested UndoStep gets false, keeps the outer name, and does not
// clear it later.
bool UndoRecorder::nameStep(const QString& name)
{
    if (!name_.isEmpty())
        return false;
    name_ = name;
    return true;
}

// Drops the bytes recorded after `mark`, a size that recorded_ once had. A mark at or past the
// current size leaves the record as it is.
void UndoRecorder::rollBackTo(qsizetype mark)
{
    if (mark < recorded_.size())
        recorded_.truncate(mark);
}

// Called by SQLite before each row change on the connection. It appends one change in the stored
// form to recorded_, which writeStep later turns into a step.
void UndoRecorder::preupdate(void* self, sqlite3* handle, int op, const char* database, const char* table, long long,
                             long long)
{
    auto* recorder = static_cast<UndoRecorder*>(self);
    // Skips changes while paused and changes in any database other than "main", such as temp or an
    // attached file.
    if (recorder->paused_ || !database || !table || std::strcmp(database, "main") != 0)
        return;
    // isBudgetTable's answer is kept, and the name is checked again only when it differs from the
    // last one seen.
    if (recorder->lastTable_ != table) {
        recorder->lastTable_ = table;
        recorder->lastTableRecorded_ = isBudgetTable(table);
    }
    if (!recorder->lastTableRecorded_)
        return;
    const qsizetype nameSize = qsizetype(std::strlen(table));
    const int columns = sqlite3_preupdate_count(handle);
    // The name's length must fit its one byte and the column count its two bytes.
    if (nameSize > 255 || columns > 0xffff)
        return; // never a table of a budget
    QByteArray& out = recorder->recorded_;
    // Remembered so that an update that changes nothing can be taken out again.
    const qsizetype start = out.size();
    // Any op other than an insert or a delete is recorded as 'U'.
    out.append(op == SQLITE_INSERT ? 'I' : op == SQLITE_DELETE ? 'D' : 'U');
    out.append(char(nameSize));
    out.append(table, nameSize);
    const quint16 count = quint16(columns);
    appendBytes(out, &count, 2);
    sqlite3_value* value = nullptr;
    qsizetype oldStart = out.size();
    if (op != SQLITE_INSERT)
        for (int i = 0; i < columns; ++i) {
            sqlite3_preupdate_old(handle, i, &value);
            appendValue(out, value);
        }
    const qsizetype newStart = out.size();
    if (op != SQLITE_DELETE)
        for (int i = 0; i < columns; ++i) {
            sqlite3_preupdate_new(handle, i, &value);
            appendValue(out, value);
        }
    // A row written with the values it held changes nothing.
    if (op == SQLITE_UPDATE && newStart - oldStart == out.size() - newStart &&
        std::memcmp(out.constData() + oldStart, out.constData() + newStart, size_t(newStart - oldStart)) == 0)
        out.truncate(start);
}

// The statements are rebuilt when asked for a different Database, since prepared statements belong
// to one connection.
UndoRecorder::WriteStatements& UndoRecorder::statementsFor(const Database& db)
{
    if (!statements_ || statementsOf_ != &db) {
        statements_.reset();
        statements_ = std::make_unique<WriteStatements>(db);
        statementsOf_ = &db;
    }
    return *statements_;
}

namespace {

// Steps `statement` once, reads its first row with `read`, and resets it.
template <typename Read>
auto firstRow(Statement& statement, Read read)
{
    // The reset before ensures a fresh run, and the reset after leaves no read open on the
    // statement.
    statement.reset();
    statement.next();
    const auto value = read(statement);
    statement.reset();
    return value;
}

} // namespace

// Counts the steps, sums their stored sizes and notes whether any step is undone, all in one
// query. Then it records whether the file can shrink (auto_vacuum not 0) and the data version the
// totals belong to.
void UndoRecorder::readTotals(WriteStatements& statements, qint64 dataVersion)
{
    JournalTotals totals = firstRow(statements.totals, [](const Statement& row) {
        return JournalTotals{row.integer(0), row.integer(1), row.integer(2) != 0, 0, false, 0};
    });
    totals.fileShrinks = firstRow(statements.autoVacuum, [](const Statement& row) { return row.integer(0) != 0; });
    totals.dataVersion = dataVersion;
    totals_ = totals;
}

// Turns what was recorded since the last step into one journal row, with its parts if any, then
// trims the journal. The name is taken and cleared even when nothing was recorded.
void UndoRecorder::writeStep(const Database& db, Changes changes)
{
    const QString name = std::exchange(name_, QString());
    if (recorded_.isEmpty())
        return;
    const QByteArray rows = std::exchange(recorded_, QByteArray());
    // The journal's own rows are not recorded: no need to look at them.
    const bool wasPaused = std::exchange(paused_, true);
    const auto resume = qScopeGuard([&] { paused_ = wasPaused; });
    WriteStatements& statements = statementsFor(db);

    // What the journal holds, as this connection left it unless another
    // one has written the file since.
    const qint64 dataVersion = firstRow(statements.dataVersion, [](const Statement& row) { return row.integer(0); });
    if (!totals_ || totals_->dataVersion != dataVersion)
        readTotals(statements, dataVersion);

    // A new command after an undo: what was undone can no longer be redone.
    if (totals_->anyUndone) {
        db.prepare(QStringLiteral("DELETE FROM budgora_undo_parts WHERE step IN "
                                  "(SELECT step FROM budgora_undo_steps WHERE undone = 1)"))
            .run();
        db.prepare(QStringLiteral("DELETE FROM budgora_undo_steps WHERE undone = 1")).run();
        readTotals(statements, dataVersion);
    }

    // A small step in its own row, a larger one in compressed parts.
    const bool inlined = statements.inlineSteps && rows.size() < InlineStepBytes;
    std::vector<QByteArray> parts;
    qint64 size = inlined ? rows.size() : 0;
    if (!inlined)
        for (qsizetype at = 0; at < rows.size(); at += PartBytes) {
            parts.push_back(qCompress(rows.mid(at, PartBytes), 1));
            size += parts.back().size();
        }
    QString stepName = name;
    // Without a name the step is named after what changed. Expenses and Income together give
    // "change of expenses, income", and no flags give "change".
    if (stepName.isEmpty()) {
        QStringList what;
        if (changes & Change::Expenses)
            what << QStringLiteral("expenses");
        if (changes & Change::Names)
            what << QStringLiteral("categories and payment modes");
        if (changes & (Change::Planning | Change::Snapshots))
            what << QStringLiteral("the planning");
        if (changes & Change::Income)
            what << QStringLiteral("income");
        stepName = what.isEmpty() ? QStringLiteral("change") : QStringLiteral("change of ") + what.join(", ");
    }
    // SQLITE_STATIC binds without a copy, so `rows` and the parts must stay alive until the
    // statement is reset.
    const auto bindBlob = [&](Statement& statement, int index, const QByteArray& data) {
        const int rc = sqlite3_bind_blob(statement.handle(), index, data.constData(), int(data.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK)
            db.fail(rc);
    };
    Statement& step = inlined ? *statements.insertInlineStep : statements.insertStep;
    step.reset();
    step.bindAll(stepName, qint64(changes.toInt()), size);
    if (inlined)
        bindBlob(step, 4, rows);
    step.run();
    // The reset also drops the statement's hold on the bound `rows`.
    step.reset();
    // The step's number is the new rowid, since step is the INTEGER PRIMARY KEY.
    const qint64 id = sqlite3_last_insert_rowid(db.handle());
    Statement& part = statements.insertPart;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        part.reset();
        part.bindAll(id, qint64(i));
        bindBlob(part, 3, parts[i]);
        part.run();
    }
    part.reset();
    // The cached totals are updated in place rather than read again, and they match the file until
    // another connection writes it.
    ++totals_->steps;
    totals_->size += size;
    keepWithinBounds(statements, id);
}

// Drops the oldest steps while there are more than UndoStepLimit or their size passes
// UndoShareOfFile of the file. The newest step is always kept.
void UndoRecorder::keepWithinBounds(WriteStatements& statements, qint64 newest)
{
    JournalTotals& totals = *totals_;
    // The file's size is read again only when the steps may take too much
    // of it: without auto-vacuum it never shrinks under this connection.
    if (totals.fileShrinks || double(totals.size) > totals.allowedSize)
        totals.allowedSize = double(firstRow(statements.fileSize, [](const Statement& row) {
                                 return row.integer(0);
                             })) * UndoShareOfFile;
    const double allowedSize = totals.allowedSize;
    // The newest steps that fit, the newest always: dropping the oldest
    // while there are too many or they take too much keeps the same steps
    // as counting from the newest.
    const auto tooMuch = [&] {
        // A single step is never too much, however large.
        return totals.steps > 1 && (totals.steps > UndoStepLimit || double(totals.size) > allowedSize);
    };
    if (!tooMuch())
        return;
    Statement& oldest = statements.oldest;
    oldest.reset();
    std::optional<qint64> lastDropped;
    // Walks steps oldest first, stopping at the newest and never dropping it. With 10 MB in steps,
    // 8 MB allowed and an oldest step of 3 MB, only that step goes.
    while (tooMuch() && oldest.next() && oldest.integer(0) < newest) {
        lastDropped = oldest.integer(0);
        --totals.steps;
        totals.size -= oldest.integer(1);
    }
    oldest.reset();
    if (!lastDropped)
        return;
    // One delete by range removes every dropped step's parts, then the steps themselves.
    for (Statement* drop : {&statements.dropPartsUpTo, &statements.dropStepsUpTo}) {
        drop->reset();
        drop->bind(1, *lastDropped).run();
        drop->reset();
    }
}

// Records only on a writable, undamaged budget that has the journal table and no recorder yet. A
// second call is therefore harmless.
void attachUndoJournal(Database& db)
{
    if (!db.isOpen() || db.isReadOnly() || db.isDamaged() || db.undoRecorder())
        return;
    Statement table = db.prepare(QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = 'budgora_undo_steps'"));
    if (table.next())
        db.setUndoRecorder(std::make_unique<UndoRecorder>(db.handle()));
}

// named_ is true only when this UndoStep's name was the one taken.
UndoStep::UndoStep(const Database& db, const QString& name) : db_(db)
{
    if (UndoRecorder* recorder = db_.undoRecorder())
        named_ = recorder->nameStep(name);
}

// Only the UndoStep that set the name calls forgetName, so an inner one leaves the outer name in
// place.
UndoStep::~UndoStep()
{
    if (named_)
        if (UndoRecorder* recorder = db_.undoRecorder())
            recorder->forgetName();
}

// Puts a comma every three digits from the right, and the sign in front. 12345 and "row" give
// "12,345 rows", and 1 gives "1 row". Trace of 12345: the digits are "12345", a comma goes at 2,
// and at -1 the loop stops.
QString countOf(qint64 count, const char* noun)
{
    QString digits = QString::number(count < 0 ? -count : count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return QStringLiteral("%1%2 %3%4")
        .arg(count < 0 ? QStringLiteral("-") : QString(), digits, QString::fromUtf8(noun),
             count == 1 ? QString() : QStringLiteral("s"));
}

// Pauses the recorder and keeps its earlier state, so nested pauses restore the state each one
// found.
UnrecordedChanges::UnrecordedChanges(const Database& db) : recorder_(db.undoRecorder())
{
    if (recorder_) {
        wasPaused_ = recorder_->isPaused();
        recorder_->setPaused(true);
    }
}

UnrecordedChanges::~UnrecordedChanges()
{
    if (recorder_)
        recorder_->setPaused(wasPaused_);
}

// The newest step not undone.
std::optional<UndoStepInfo> nextUndo(const Database& db) { return stepWhere(db, false); }

// The oldest undone step.
std::optional<UndoStepInfo> nextRedo(const Database& db) { return stepWhere(db, true); }

QString undoLastStep(Database& db) { return applyStep(db, true); }

QString redoNextStep(Database& db) { return applyStep(db, false); }

} // namespace budget

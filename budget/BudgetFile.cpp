#include "budget/BudgetFile.h"

#include "budget/Connection.h"
#include "budget/FileNames.h"
#include "budget/FileReplacement.h"
#include "budget/Schema.h"
#include "budget/SchemaChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>

namespace budget {

namespace {
void requireSqliteFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("The file %1 does not exist.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(file.errorString());
    const QByteArray header = file.read(20);
    if (!header.startsWith(QByteArray("SQLite format 3", 16)))
        throw DbError(QStringLiteral("The file %1 is not a database.").arg(path));
    // Bytes 18 and 19 are the write and read versions: 2 marks a WAL-mode
    // file. Budgets are rollback-journal files, and a WAL-mode file would
    // be written (its log folded in) by merely reading it.
    if (header.size() == 20 && (header[18] != 1 || header[19] != 1))
        throw DbError(QStringLiteral("The file %1 is not a rollback-journal database.").arg(path));
    // A log beside the file would be folded into it on opening, whatever the
    // file's own mode says.
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        throw DbError(QStringLiteral("A write-ahead log lies beside the file %1.").arg(path));
}

// How long the checks of opening may take before the file is refused.
constexpr int OpenTimeLimitMs = 10000;

// Interrupts the statements of a connection once its deadline has passed.
class Deadline {
public:
    Deadline(Database& db, int milliseconds)
        : db_(db), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
    {
        db_.setInterruptCheck([this] {
            passed_ = passed_ || std::chrono::steady_clock::now() >= end_;
            return passed_;
        });
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() { db_.setInterruptCheck({}); }
    bool passed() const { return passed_; }

private:
    Database& db_;
    std::chrono::steady_clock::time_point end_;
    bool passed_ = false;
};

bool isLiteral(const QString& expression)
{
    static const QRegularExpression literal(QStringLiteral(
        R"(^\s*(NULL|TRUE|FALSE|[-+]?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?|'([^']|'')*'|X'[0-9A-Fa-f]*')\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return literal.match(expression).hasMatch();
}

enum class Affinity { Integer, Text, Blob, Real, Numeric };

// The column affinity SQLite derives from a declared type.
Affinity affinityOf(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
        return Affinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

// Whether a field of this declared type keeps what the program stores in
// it as stored: whole numbers stay whole (no real or text affinity), texts
// stay texts ("0012" or "1e3" would become numbers under a numeric one).
bool keepsStoredValues(const QString& declaredType, bool holdsNumbers)
{
    const Affinity affinity = affinityOf(declaredType);
    if (holdsNumbers)
        return affinity == Affinity::Integer || affinity == Affinity::Numeric || affinity == Affinity::Blob;
    return affinity == Affinity::Text || affinity == Affinity::Blob;
}

// What the program itself never creates in the six tables and their
// indexes, and that opening or writing would evaluate: hidden or generated
// columns, defaults that are not plain values, CHECK constraints other than
// the program's own, indexes on expressions or with a WHERE clause; and
// declared types that would change the values stored.
void requireKnownSchema(const Database& db)
{
    for (const TableLayout& table : budgetTables()) {
        Statement sql = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
        sql.bind(1, table.name);
        const QString foreign = foreignCheck(table.name, sql.next() ? sql.text(0) : QString());
        if (!foreign.isEmpty())
            throw OpenRefusal(QStringLiteral("The table %1 holds a check the program does not make: %2")
                                  .arg(table.name, foreign));
        Statement columns =
            db.prepare(QStringLiteral("SELECT hidden, dflt_value, name, type FROM pragma_table_xinfo(?1)"));
        columns.bind(1, table.name);
        while (columns.next()) {
            if (columns.integer(0) != 0)
                throw OpenRefusal(QStringLiteral("The table %1 has hidden or generated fields.").arg(table.name));
            if (!columns.isNull(1) && !isLiteral(columns.text(1)))
                throw OpenRefusal(QStringLiteral("The table %1 has a computed default.").arg(table.name));
            const QString field = columns.text(2);
            if (!keepsStoredValues(columns.text(3), table.numberFields.contains(field)))
                throw OpenRefusal(QStringLiteral("The field %1 of the table %2 is declared as %3, which would change "
                                             "what is stored in it.")
                                  .arg(field, table.name, columns.text(3)));
        }
        Statement indexes =
            db.prepare(QStringLiteral("SELECT name, partial FROM pragma_index_list(?1)"));
        indexes.bind(1, table.name);
        while (indexes.next()) {
            if (indexes.integer(1) != 0)
                throw OpenRefusal(QStringLiteral("The table %1 has a partial index.").arg(table.name));
            Statement keys = db.prepare(QStringLiteral("SELECT count(*) FROM pragma_index_xinfo(?1) WHERE cid = -2"));
            keys.bind(1, indexes.text(0));
            if (keys.next() && keys.integer(0) != 0)
                throw OpenRefusal(QStringLiteral("The table %1 has an index on an expression.").arg(table.name));
        }
    }
}

void requireBudgetTables(const Database& db)
{
    for (const TableLayout& table : budgetTables()) {
        Statement kind = db.prepare(QStringLiteral("SELECT type FROM sqlite_schema WHERE name = ?1"));
        kind.bind(1, table.name);
        if (!kind.next() || kind.text(0) != QLatin1String("table"))
            throw DbError(QStringLiteral("The table %1 is missing.").arg(table.name));
        Statement info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        info.bind(1, table.name);
        QStringList fields;
        while (info.next())
            fields << info.text(0);
        if (fields != table.fields)
            throw DbError(QStringLiteral("The table %1 has unexpected fields.").arg(table.name));
    }
}

// Reads the first and the last row of every budget table, which walks the
// outer edges of each table's pages, and compares the file's length with
// its pages: the damage that ordinary reads would meet first is refused
// here, before anything is written. The reads go by rowid (or by primary
// key), never by a scan.
void requireReadableTables(const Database& db, const QString& path)
{
    for (const TableLayout& table : budgetTables()) {
        Statement kind =
            db.prepare(QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1"));
        kind.bind(1, table.name);
        const bool withoutRowid = kind.next() && kind.integer(0) != 0;
        QStringList key;
        if (withoutRowid) {
            Statement columns =
                db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"));
            columns.bind(1, table.name);
            while (columns.next()) {
                // Only the table's known fields (checked before) are named in SQL.
                const QString name = columns.text(0);
                if (!table.fields.contains(name))
                    throw DbError(QStringLiteral("The table %1 has unexpected fields.").arg(table.name));
                key << QStringLiteral("\"%1\"").arg(name);
            }
        } else {
            key << QStringLiteral("rowid");
        }
        const QString ascending = key.join(QStringLiteral(", "));
        const QString descending = key.join(QStringLiteral(" DESC, ")) + QStringLiteral(" DESC");
        for (const QString& order : {ascending, descending}) {
            Statement edge =
                db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2 LIMIT 1").arg(table.name, order));
            edge.next();
        }
    }
    Statement pages =
        db.prepare(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
    pages.next();
    const qint64 expected = pages.integer(0);
    const qint64 actual = QFileInfo(path).size();
    if (expected != actual)
        throw DbError(
            QStringLiteral("The file %1 holds %2 bytes where its pages need %3.").arg(path).arg(actual).arg(expected));
}


} // namespace

QString resolvedBudgetPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

Database createBudget(const QString& path, const BudgetFormat& format)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("The file %1 already exists.").arg(target));
    Database db = openConnection(target, FileAccess::Create);
    useSingleFileJournal(db);
    writeNewSchema(db, format);
    return db;
}

void writeNewBudget(const QString& path, const BudgetFormat& format, const BudgetLock* heldLock)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireUsablePath(target);
    FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("new")), heldLock);
    if (!replacement.claim())
        throw DbError(QStringLiteral("The new budget cannot be written in %1: %2")
                          .arg(QFileInfo(target).absolutePath(), replacement.problem()));
    {
        Database db = openConnection(replacement.temporaryPath(), FileAccess::ReadWrite);
        useSingleFileJournal(db);
        writeNewSchema(db, format);
    }
    // The temporary file is private while it is written; the budget gets
    // the permissions of a file the engine makes (0644, less the umask).
    replacement.replace(emptyBudgetFigures(format.latestVersion()), [](const QString& file) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::chmod(QFile::encodeName(file).constData(), 0644 & ~mask) != 0)
            throw DbError(QStringLiteral("The new budget %1 cannot be given its permissions.").arg(file));
    });
}

UnusablePath::UnusablePath()
    : OpenRefusal(QStringLiteral("The name of the file holds a control character (a line break, a tab...); "
                             "rename the file, or choose another name."))
{
}

void requireUsablePath(const QString& path)
{
    for (const QChar c : path)
        if (c.category() == QChar::Other_Control)
            throw UnusablePath();
    requireWorkableLength(path);
}

LeftoverJournal::LeftoverJournal(const QString& budgetPath)
    : OpenRefusal(QStringLiteral("A leftover journal was found beside the file %1; the budget was left as it was.")
                  .arg(budgetPath))
{
}

namespace {

// Copies `from` to `to` (which must not exist) and syncs the copy.
bool copyFileSynced(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to))
        return false;
    try {
        syncFile(to);
    } catch (const DbError&) {
        QFile::remove(to);
        return false;
    }
    return true;
}

int checkOnReadOnlyConnection(const QString& target, const BudgetFormat& format);

// A journal beside the budget is the trace of a write that did not finish,
// or of a budget copied back over a crashed one, whose journal then belongs
// to another file. The budget and the journal are copied aside, SQLite
// rolls the journal back, and the result must pass quick_check and the
// checks of opening; otherwise both are put back as they were and the open
// is refused.
void recoverLeftoverJournal(const QString& target, const BudgetFormat& format)
{
    const QString journal = target + QStringLiteral("-journal");
    const QFileInfo budgetInfo(target);
    const QString directory = budgetInfo.absolutePath();
    const QString keptBudget =
        QDir(directory).filePath(QStringLiteral(".%1.before-recovery").arg(budgetInfo.fileName()));
    const QString keptJournal = keptBudget + QStringLiteral("-journal");
    QFile::remove(keptBudget);
    QFile::remove(keptJournal);
    if (!copyFileSynced(target, keptBudget) || !copyFileSynced(journal, keptJournal)) {
        QFile::remove(keptBudget);
        QFile::remove(keptJournal);
        throw LeftoverJournal(target);
    }
    const auto discardCopies = [&] {
        QFile::remove(keptBudget);
        QFile::remove(keptJournal);
    };
    bool sound = false;
    try {
        Database db = openConnection(target, FileAccess::ReadWrite);
        // The first read rolls a hot journal back.
        Statement check = db.prepare(QStringLiteral("PRAGMA quick_check"));
        sound = check.next() && check.text(0) == QLatin1String("ok") && !check.next();
    } catch (const DbError&) {
        sound = false;
    }
    // A rolled-back file that opening would refuse must not replace the budget.
    if (sound && !QFileInfo::exists(journal)) {
        try {
            checkOnReadOnlyConnection(target, format);
        } catch (const DbError&) {
            sound = false;
        }
    }
    // A journal still there was not rolled back (it was not hot: emptied,
    // or held by another program's transaction), so the file is unchanged.
    if (sound || QFileInfo::exists(journal)) {
        discardCopies();
        if (sound)
            return;
        throw LeftoverJournal(target);
    }
    // Put back the budget and its journal exactly as they were.
    const bool restored =
        std::rename(QFile::encodeName(keptBudget).constData(), QFile::encodeName(target).constData()) == 0 &&
        std::rename(QFile::encodeName(keptJournal).constData(), QFile::encodeName(journal).constData()) == 0;
    if (restored) {
        try {
            syncDirectory(directory);
        } catch (const DbError&) {
        }
    }
    throw LeftoverJournal(target);
}

// Every check of opening, on a connection that cannot write: a refused
// file is never changed. Returns the file's format version.
int checkOnReadOnlyConnection(const QString& target, const BudgetFormat& format)
{
    Database check = openConnection(target, FileAccess::ReadOnly);
    const Deadline deadline(check, OpenTimeLimitMs);
    try {
        requireBudgetTables(check);
        requireKnownSchema(check);
        requireReadableTables(check, target);
        const int version = requireKnownOwnObjects(check, format);
        if (version < 0)
            throw DbError(QStringLiteral("The file %1 carries a format version (%2) that no Budgora writes.")
                              .arg(target)
                              .arg(version));
        return version;
    } catch (const DbError&) {
        if (deadline.passed())
            throw DbError(QStringLiteral("Opening the file %1 took too long.").arg(target), SQLITE_INTERRUPT);
        throw;
    }
}

} // namespace

Database openBudget(const QString& path, const BudgetFormat& format)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireUsablePath(target);
    requireSqliteFile(target);
    if (QFileInfo::exists(target + QStringLiteral("-journal"))) {
        recoverLeftoverJournal(target, format);
        requireSqliteFile(target);
    }
    const int version = checkOnReadOnlyConnection(target, format);
    // A newer format than this program knows is only read: what it would
    // write could break what the newer program keeps there.
    Database db =
        openConnection(target, format.knows(version) ? FileAccess::ReadWrite : FileAccess::ReadOnly);
    requireBudgetTables(db);
    if (!db.isReadOnly()) {
        useSingleFileJournal(db);
        try {
            upgradeBudget(db, format);
        } catch (const DbError& error) {
            throw OpenRefusal(
                QStringLiteral("Its format could not be brought up to date: %1").arg(error.description()));
        }
    }
    return db;
}

Database openBudgetForReading(const QString& path, const BudgetFormat& format)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireSqliteFile(target);
    checkOnReadOnlyConnection(target, format);
    Database db = openConnection(target, FileAccess::ReadOnly);
    requireBudgetTables(db);
    return db;
}

bool isOfNewerFormat(const Database& db, const BudgetFormat& format)
{
    return formatVersion(db) > format.latestVersion();
}

} // namespace budget

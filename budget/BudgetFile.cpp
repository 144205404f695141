#include "budget/BudgetFile.h"

#include "budget/Schema.h"
#include "budget/TemporaryClaim.h"
#include "budget/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace budget {

namespace {

QString lastError(sqlite3* db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// The connections of the integrity checks now running; guarded by checksMutex.
std::mutex checksMutex;
std::vector<sqlite3*> runningChecks;

constexpr int LockWaitLimitMs = 2000;

// The longest one step of a statement may run on a budget connection: far
// above what the largest budgets need (renaming a category of a million
// expenses), and short of a program that no longer answers for good.
constexpr std::chrono::milliseconds StepTimeLimit = std::chrono::seconds(60);

// The busy handler of the connections that write: waits up to the limit,
// in growing steps, and meanwhile interrupts the integrity checks, whose
// read lock may be what it waits for.
int waitForLock(void*, int calls)
{
    {
        const std::lock_guard guard(checksMutex);
        for (sqlite3* check : runningChecks)
            sqlite3_interrupt(check);
    }
    const auto step = [](int call) { return std::min(1 + 2 * call, 25); };
    int waited = 0;
    for (int call = 0; call < calls; ++call)
        waited += step(call);
    if (waited >= LockWaitLimitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(step(calls)));
    return 1;
}

// The limits of every budget connection: a budget holds short texts, so a
// value, a statement or a schema beyond them is hostile and refused
// (SQLITE_TOOBIG) rather than read into memory.
void limitLengths(sqlite3* handle)
{
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 1000000);
    sqlite3_limit(handle, SQLITE_LIMIT_SQL_LENGTH, 1000000);
    sqlite3_limit(handle, SQLITE_LIMIT_COLUMN, 200);
    sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
}

// Opens a connection with the hardening every budget file gets.
Database openConnection(const QString& path, int flags)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    Database db(handle);
    if (rc != SQLITE_OK)
        throw DbError(lastError(handle, rc), rc);

    for (const auto& [option, value] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                        std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                        std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                        std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                        std::pair{SQLITE_DBCONFIG_DQS_DML, 0},
                                        std::pair{SQLITE_DBCONFIG_DQS_DDL, 0},
                                        std::pair{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}}) {
        if (sqlite3_db_config(handle, option, value, nullptr) != SQLITE_OK)
            db.fail(sqlite3_errcode(handle));
    }
    db.setStepTimeLimit(StepTimeLimit);
    if (const int rc = registerTextFunctions(handle); rc != SQLITE_OK)
        db.fail(rc);
    if (flags & SQLITE_OPEN_READWRITE)
        sqlite3_busy_handler(handle, waitForLock, nullptr);
    else
        sqlite3_busy_timeout(handle, LockWaitLimitMs);
    limitLengths(handle);
    db.exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    return db;
}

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
    const QStringList own = schemaStatements();
    for (const TableLayout& table : budgetTables()) {
        Statement sql = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
        sql.bind(1, table.name);
        const QString text = sql.next() ? sql.text(0) : QString();
        static const QRegularExpression check(QStringLiteral("\\bCHECK\\b"), QRegularExpression::CaseInsensitiveOption);
        if (text.contains(check) && !own.contains(text))
            throw DbError(QStringLiteral("The table %1 holds checks the program does not make.").arg(table.name));
        Statement columns =
            db.prepare(QStringLiteral("SELECT hidden, dflt_value, name, type FROM pragma_table_xinfo(?1)"));
        columns.bind(1, table.name);
        while (columns.next()) {
            if (columns.integer(0) != 0)
                throw DbError(QStringLiteral("The table %1 has hidden or generated fields.").arg(table.name));
            if (!columns.isNull(1) && !isLiteral(columns.text(1)))
                throw DbError(QStringLiteral("The table %1 has a computed default.").arg(table.name));
            const QString field = columns.text(2);
            if (!keepsStoredValues(columns.text(3), table.numberFields.contains(field)))
                throw DbError(QStringLiteral("The field %1 of the table %2 is declared as %3, which would change "
                                             "what is stored in it.")
                                  .arg(field, table.name, columns.text(3)));
        }
        Statement indexes =
            db.prepare(QStringLiteral("SELECT name, partial FROM pragma_index_list(?1)"));
        indexes.bind(1, table.name);
        while (indexes.next()) {
            if (indexes.integer(1) != 0)
                throw DbError(QStringLiteral("The table %1 has a partial index.").arg(table.name));
            Statement keys = db.prepare(QStringLiteral("SELECT count(*) FROM pragma_index_xinfo(?1) WHERE cid = -2"));
            keys.bind(1, indexes.text(0));
            if (keys.next() && keys.integer(0) != 0)
                throw DbError(QStringLiteral("The table %1 has an index on an expression.").arg(table.name));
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

void useSingleFileJournal(Database& db)
{
    db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
}

qint64 rowCount(const Database& db, const QString& table)
{
    Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    count.next();
    return count.integer(0);
}

// Checks the compacted copy: it opens, it is sound and every table holds
// as many rows as the original.
void verifyCopy(const QString& copyPath, const std::vector<qint64>& expectedCounts)
{
    Database copy = openConnection(copyPath, SQLITE_OPEN_READONLY);
    Statement check = copy.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.text(0) != QLatin1String("ok"))
        throw DbError(QStringLiteral("The compacted copy is damaged."));
    const auto& tables = budgetTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (rowCount(copy, tables[i].name) != expectedCounts[i])
            throw DbError(QStringLiteral("The compacted copy lost rows."));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::optional<struct stat> fileStatus(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// The device and inode of the file `db` has open, provided `budgetPath`
// still names that file.
std::optional<struct stat> openedFileAt(const Database& db, const QString& budgetPath)
{
    int moved = 1;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return std::nullopt;
    const std::optional<struct stat> opened = fileStatus(db.fileName());
    const std::optional<struct stat> named = fileStatus(budgetPath);
    if (!opened || !named || !sameFile(*opened, *named))
        return std::nullopt;
    return opened;
}

// Gives `path` the owner, group and permissions of `original`, then syncs
// it. Only root may give a file away: for anyone else a refused owner
// change leaves the file theirs (the group is still set when they may).
void takeOverAttributes(const QString& path, const struct stat& original)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    const auto failed = [fd] {
        const int error = errno;
        ::close(fd);
        throw DbError(QString::fromLocal8Bit(std::strerror(error)));
    };
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
        if (errno != EPERM)
            failed();
        if (::fchown(fd, uid_t(-1), original.st_gid) != 0 && errno != EPERM)
            failed();
    }
    // After the owner: changing the owner clears the set-user and set-group bits.
    if (::fchmod(fd, original.st_mode & 07777) != 0 || ::fsync(fd) != 0)
        failed();
    ::close(fd);
}

// Moves `from` over `to` once `ready` has prepared the file that is renamed
// (its last checks, attributes and sync). Across file systems the copy is
// first written beside `to`, so that the final step is still one rename.
void replaceFile(const QString& from, const QString& to, const std::function<void(const QString&)>& ready)
{
    const auto renameOver = [&](const QString& source) {
        ready(source);
        return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(to).constData()) == 0;
    };
    if (renameOver(from))
        return;
    if (errno != EXDEV)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    const QString sibling = to + QStringLiteral(".compacting");
    QFile::remove(sibling);
    if (!QFile::copy(from, sibling))
        throw DbError(QStringLiteral("The compacted copy could not be written."));
    try {
        if (!renameOver(sibling))
            throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    } catch (...) {
        QFile::remove(sibling);
        throw;
    }
    QFile::remove(from);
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

Database createBudget(const QString& path)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("The file %1 already exists.").arg(target));
    Database db = openConnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    useSingleFileJournal(db);
    Transaction transaction(db);
    for (const QString& statement : schemaStatements())
        db.exec(statement);
    transaction.commit();
    return db;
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
        syncPath(to, O_RDONLY);
    } catch (const DbError&) {
        QFile::remove(to);
        return false;
    }
    return true;
}

void checkOnReadOnlyConnection(const QString& target);

// A journal beside the budget is the trace of a write that did not finish,
// or of a budget copied back over a crashed one, whose journal then belongs
// to another file. The budget and the journal are copied aside, SQLite
// rolls the journal back, and the result must pass quick_check and the
// checks of opening; otherwise both are put back as they were and the open
// is refused.
void recoverLeftoverJournal(const QString& target)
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
        Database db = openConnection(target, SQLITE_OPEN_READWRITE);
        // The first read rolls a hot journal back.
        Statement check = db.prepare(QStringLiteral("PRAGMA quick_check"));
        sound = check.next() && check.text(0) == QLatin1String("ok") && !check.next();
    } catch (const DbError&) {
        sound = false;
    }
    // A rolled-back file that opening would refuse must not replace the budget.
    if (sound && !QFileInfo::exists(journal)) {
        try {
            checkOnReadOnlyConnection(target);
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
            syncPath(directory, O_RDONLY | O_DIRECTORY);
        } catch (const DbError&) {
        }
    }
    throw LeftoverJournal(target);
}

// Every check of opening, on a connection that cannot write: a refused
// file is never changed.
void checkOnReadOnlyConnection(const QString& target)
{
    Database check = openConnection(target, SQLITE_OPEN_READONLY);
    const Deadline deadline(check, OpenTimeLimitMs);
    try {
        requireBudgetTables(check);
        requireKnownSchema(check);
        requireReadableTables(check, target);
    } catch (const DbError&) {
        if (deadline.passed())
            throw DbError(QStringLiteral("Opening the file %1 took too long.").arg(target), SQLITE_INTERRUPT);
        throw;
    }
}

} // namespace

Database openBudget(const QString& path)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireUsablePath(target);
    requireSqliteFile(target);
    if (QFileInfo::exists(target + QStringLiteral("-journal"))) {
        recoverLeftoverJournal(target);
        requireSqliteFile(target);
    }
    checkOnReadOnlyConnection(target);
    Database db = openConnection(target, SQLITE_OPEN_READWRITE);
    requireBudgetTables(db);
    if (!db.isReadOnly())
        useSingleFileJournal(db);
    return db;
}

Database openBudgetForReading(const QString& path)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireSqliteFile(target);
    checkOnReadOnlyConnection(target);
    Database db = openConnection(target, SQLITE_OPEN_READONLY);
    requireBudgetTables(db);
    return db;
}

void EnsureMonthFollowUp(Database& db, const QString& monthName, int year)
{
    // Month names are ASCII: NOCASE compares them without regard to letter case.
    Statement existing = db.prepare(
        QStringLiteral("SELECT 1 FROM Suivi WHERE \"Année\" = ?1 AND Mois = ?2 COLLATE NOCASE LIMIT 1"));
    existing.bindAll(year, monthName);
    if (existing.next())
        return;
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) "
        "SELECT DISTINCT \"Type dépenses\", ?1, ?2, NULL, 0 FROM \"Type de dépenses\""));
    insert.bindAll(year, monthName);
    insert.run();
}

bool CompactBudget(Database& db, const QString& budgetPath, const QString& temporaryPath)
{
    if (!db.isOpen())
        return false;
    const QString target = resolvedBudgetPath(budgetPath);
    // A damaged budget is never written, and a budget replaced by someone
    // else since it was opened is theirs now. A temporary file that another
    // running compaction holds is not ours: compaction waits.
    std::optional<struct stat> opened =
        db.isReadOnly() || db.isDamaged() ? std::nullopt : openedFileAt(db, target);
    TemporaryClaim claim;
    if (opened && !claim.claim(temporaryPath))
        opened.reset();
    if (!opened) {
        db.close();
        return false;
    }
    try {
        db.exec(QStringLiteral("PRAGMA optimize"));
        // From the copy to the rename no other connection (another program
        // on the same budget) commits: what it wrote meanwhile would be lost
        // with the old file. After the rename, SQLite refuses its writes to
        // the file that was replaced.
        Database guard = openConnection(target, SQLITE_OPEN_READWRITE);
        guard.exec(QStringLiteral("BEGIN IMMEDIATE"));
        std::vector<qint64> counts;
        for (const TableLayout& table : budgetTables())
            counts.push_back(rowCount(db, table.name));
        Statement vacuum = db.prepare(QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, temporaryPath);
        vacuum.run();
        db.close();

        verifyCopy(temporaryPath, counts);
        replaceFile(temporaryPath, target, [&](const QString& replacement) {
            const std::optional<struct stat> current = fileStatus(target);
            if (!current || !sameFile(*current, *opened))
                throw DbError(QStringLiteral("The budget file was replaced while it was open."));
            takeOverAttributes(replacement, *opened);
        });
    } catch (const DbError&) {
        db.close();
        QFile::remove(temporaryPath);
        QFile::remove(temporaryPath + QStringLiteral("-journal"));
        return false;
    }
    try {
        syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    } catch (const DbError&) {
        // The rename is done; a directory that cannot be synced changes nothing more.
    }
    return true;
}

IntegrityCheck::IntegrityCheck(QString path) : path_(std::move(path)) {}

IntegrityCheck::~IntegrityCheck() { finish(); }

namespace {

IntegrityReport reportOf(const DbError& error)
{
    if (isDamageCode(error.code()))
        return {IntegrityVerdict::Damaged, error.description()};
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_INTERRUPT || primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {IntegrityVerdict::Interrupted, error.description()};
    return {IntegrityVerdict::Unchecked, error.description()};
}

} // namespace

void IntegrityCheck::begin()
{
    if (db_.isOpen() || early_)
        return;
    try {
        Database db = openConnection(path_, SQLITE_OPEN_READONLY);
        {
            const std::lock_guard guard(checksMutex);
            if (stopped_) {
                early_ = IntegrityReport{IntegrityVerdict::Interrupted, QString()};
                return;
            }
            db_ = std::move(db);
            runningChecks.push_back(db_.handle());
        }
        // A statement left running keeps the read lock, and keeps an
        // interrupt in force until the check itself runs.
        reading_.emplace(db_, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        reading_->next();
    } catch (const DbError& error) {
        early_ = reportOf(error);
        finish();
    }
}

IntegrityReport IntegrityCheck::run()
{
    begin();
    if (early_)
        return *early_;
    IntegrityReport report;
    try {
        {
            const std::lock_guard guard(checksMutex);
            if (stopped_)
                throw DbError(QStringLiteral("The check was stopped."), SQLITE_INTERRUPT);
        }
        Statement check = db_.prepare(QStringLiteral("PRAGMA quick_check(1)"));
        if (!check.next())
            report = {IntegrityVerdict::Damaged, QString()};
        else if (check.text(0) == QLatin1String("ok"))
            report = {IntegrityVerdict::Sound, QString()};
        else
            report = {IntegrityVerdict::Damaged, check.text(0)};
    } catch (const DbError& error) {
        report = reportOf(error);
    }
    finish();
    early_ = report; // a second run answers the same
    return report;
}

void IntegrityCheck::stop()
{
    const std::lock_guard guard(checksMutex);
    stopped_ = true;
    if (db_.isOpen())
        sqlite3_interrupt(db_.handle());
}

void IntegrityCheck::finish()
{
    reading_.reset();
    const std::lock_guard guard(checksMutex);
    if (db_.isOpen()) {
        std::erase(runningChecks, db_.handle());
        db_.close();
    }
}

} // namespace budget

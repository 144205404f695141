#include "budget/BudgetFile.h"

#include "budget/Connection.h"
#include "budget/FileNames.h"
#include "budget/FileReplacement.h"
#include "budget/IntegrityCheck.h"
#include "budget/Schema.h"
#include "budget/SchemaChecks.h"
#include "budget/UndoJournal.h"
#include "budget/VerifiedState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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


bool isSpaceShort(const DbError& error)
{
    return (error.code() & 0xff) == SQLITE_FULL || error.code() == SQLITE_IOERR_WRITE ||
           error.description().contains(QLatin1String("No space left"));
}

// Whether another program holds the budget's reserved lock (the byte SQLite
// locks while it writes): its journal is then in use, not left over.
bool reservedByAnother(int budgetFd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000001; // SQLite's reserved byte, just past its pending byte
    probe.l_len = 1;
    return ::fcntl(budgetFd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace

QString fullIntegrityCheck(const QString& path)
{
    Database db = openConnection(path, FileAccess::ReadOnly);
    // One step that reads the whole file: a million expenses take far
    // longer than any other statement may.
    db.setStepTimeLimit(std::chrono::milliseconds(0));
    return firstCheckFinding(db, QStringLiteral("PRAGMA integrity_check(1)"));
}

JournalKind inspectJournal(const QString& budgetPath)
{
    const QString journal = budgetPath + QStringLiteral("-journal");
    const QByteArray name = QFile::encodeName(journal);
    // Looked at without waiting (a FIFO) and without following a link.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return JournalKind::None;
        throw OpenHeldBack(QStringLiteral("The name %1 beside the budget is taken by something that is not a "
                                         "journal (%2). Nothing was changed; move it away and open the budget "
                                         "again.")
                              .arg(journal, errno == ELOOP ? QStringLiteral("a link")
                                                           : QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat status {};
    unsigned char first = 0;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool marked = regular && ::pread(fd, &first, 1, 0) == 1 && first != 0;
    ::close(fd);
    if (!regular) {
        const QString kind = S_ISFIFO(status.st_mode) ? QStringLiteral("a FIFO")
                             : S_ISDIR(status.st_mode) ? QStringLiteral("a folder")
                             : S_ISSOCK(status.st_mode) ? QStringLiteral("a socket")
                                                        : QStringLiteral("a device or special file");
        throw OpenHeldBack(QStringLiteral("The name %1 beside the budget is taken by %2, not a journal. Nothing was "
                                         "changed; move it away and open the budget again.")
                              .arg(journal, kind));
    }
    // As SQLite decides: a journal is rolled back only when its first byte
    // is set and no connection holds the budget's reserved lock.
    const int budgetFd = ::open(QFile::encodeName(budgetPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool reserved = budgetFd >= 0 && reservedByAnother(budgetFd);
    if (budgetFd >= 0)
        ::close(budgetFd);
    if (reserved)
        return JournalKind::InUse;
    return marked ? JournalKind::Hot : JournalKind::Ignorable;
}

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
    attachUndoJournal(db);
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

namespace {

int checkOnReadOnlyConnection(const QString& target, const BudgetFormat& format);

QString journalOf(const QString& target) { return target + QStringLiteral("-journal"); }

// Copies the file `from` into the file `to`, which may be there already
// (a claimed temporary file keeps its inode and its lock), and syncs it.
void copyInto(const QString& from, const QString& to)
{
    QFile source(from);
    QFile copy(to);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("The file %1 could not be copied to %2.").arg(from, to));
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty())
        if (copy.write(block) != block.size())
            throw DbError(QStringLiteral("The file %1 could not be copied to %2 (is the disk full?).").arg(from, to));
    if (source.error() != QFileDevice::NoError)
        throw DbError(source.errorString());
    if (!copy.flush())
        throw DbError(QStringLiteral("The file %1 could not be copied to %2 (is the disk full?).").arg(from, to));
    copy.close();
    syncFile(to);
}

// A name beside the budget for a journal that did not belong to it: never
// one already taken.
QString asideName(const QString& journal)
{
    const QString base = journal + QStringLiteral(".does-not-belong");
    QString name = base;
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// Rolls the hot journal of `target` back into a copy of it, and replaces the
// budget by the result only when that passes every check of opening and the
// full integrity check. Otherwise the budget stays byte for byte as it was
// and the journal is moved aside: the returned notice says so (empty when
// the journal was rolled back).
QString rollBackHotJournal(const QString& target, const BudgetFormat& format)
{
    const QString journal = journalOf(target);
    const QFileInfo budgetInfo(target);
    const QString directory = budgetInfo.absolutePath();
    const qint64 needed = budgetInfo.size() + QFileInfo(journal).size();
    const QStorageInfo storage(directory);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        throw OpenHeldBack(QStringLiteral("A journal of unfinished changes lies beside the budget, and checking it "
                                         "needs %1 bytes free beside the file where %2 are free. Nothing was "
                                         "changed; free some space and open the budget again.")
                              .arg(needed)
                              .arg(storage.bytesAvailable()));
    FileReplacement replacement(target, temporaryBeside(target, QStringLiteral("recovery")));
    if (!replacement.claim())
        throw OpenHeldBack(QStringLiteral("A journal of unfinished changes lies beside the budget, and it could "
                                         "not be checked (%1). Nothing was changed.")
                              .arg(replacement.problem()));
    const QString copy = replacement.temporaryPath();
    const QString copyJournal = journalOf(copy);
    bool sound = false;
    try {
        try {
            copyInto(target, copy);
            QFile::remove(copyJournal);
            copyInto(journal, copyJournal);
        } catch (const DbError& error) {
            // Copies that could not be made say nothing about the journal.
            throw OpenHeldBack(QStringLiteral("A journal of unfinished changes lies beside the budget, and it could "
                                              "not be checked: %1 Nothing was changed.")
                                   .arg(error.description()));
        }
        {
            Database db = openConnection(copy, FileAccess::ReadWrite);
            // The first read rolls the hot journal back into the copy.
            Statement read = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
            read.next();
        }
        sound = !QFileInfo::exists(copyJournal) && (checkOnReadOnlyConnection(copy, format), true) &&
                fullIntegrityCheck(copy).isEmpty();
    } catch (const OpenHeldBack&) {
        throw;
    } catch (const DbError& error) {
        if (isSpaceShort(error))
            throw OpenHeldBack(QStringLiteral("A journal of unfinished changes lies beside the budget, and there is "
                                             "not enough free space beside it to check the journal. Nothing was "
                                             "changed; free some space and open the budget again."));
        sound = false;
    }
    if (sound) {
        Database rolledBack = openConnection(copy, FileAccess::ReadOnly);
        const BudgetFigures figures = figuresOf(rolledBack);
        rolledBack.close();
        struct stat original {};
        const bool known = ::stat(QFile::encodeName(target).constData(), &original) == 0;
        replacement.replace(figures, [&](const QString& file) {
            if (known && ::chmod(QFile::encodeName(file).constData(), original.st_mode & 07777) != 0)
                throw DbError(QStringLiteral("The rolled-back budget cannot be given the budget's permissions."));
        });
        // The journal belonged to the file it was just rolled back into.
        QFile::remove(journal);
        try {
            syncDirectory(directory);
        } catch (const DbError&) {
        }
        return QString();
    }
    QFile::remove(copyJournal);
    const QString aside = asideName(journal);
    if (std::rename(QFile::encodeName(journal).constData(), QFile::encodeName(aside).constData()) != 0)
        throw OpenHeldBack(QStringLiteral("A journal of unfinished changes lies beside the budget that does not "
                                         "belong to it, and it could not be moved aside (%1). Nothing was changed.")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    try {
        syncDirectory(directory);
    } catch (const DbError&) {
    }
    return QStringLiteral("A journal of unfinished changes was found beside the budget file %1, but it does not "
                          "belong to this budget: rolled back into it, it would have damaged it (an older copy of "
                          "the budget put back after a crash leaves such a journal). Nothing in the budget was "
                          "changed; the journal was moved aside as %2.")
        .arg(target, aside);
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

namespace {

// openBudget; `trustOwnRecord` lets the file's own record of its last
// verified state spare the full check.
Database openUntrustedBudget(const QString& path, const VerifiedBudgets& verified, OpeningNotes* notes,
                             qint64 checkInFullUpTo, const BudgetFormat& format, bool trustOwnRecord)
{
    OpeningNotes ownNotes;
    OpeningNotes& said = notes ? *notes : ownNotes;
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireUsablePath(target);
    requireSqliteFile(target);
    const JournalKind journal = inspectJournal(target);
    // A file with a journal beside it was changed outside what this
    // program closed cleanly: it gets the full check.
    const bool heldByOutsideRecord = journal == JournalKind::None && verified.holds(target);
    if (journal == JournalKind::Hot) {
        said.notice = rollBackHotJournal(target, format);
        requireSqliteFile(target);
    }
    checkOnReadOnlyConnection(target, format);
    // The file's own record, read once the file has passed the checks of
    // opening: as this program last verified and left it, it needs no
    // check at all.
    const bool asLastVerified = trustOwnRecord && journal == JournalKind::None && isAsLastVerified(target, format);
    const bool checkInFull = !asLastVerified && !heldByOutsideRecord;
    said.checkedInFull = checkInFull;
    if (checkInFull && checkInFullUpTo >= 0 && QFileInfo(target).size() > checkInFullUpTo) {
        // Too large to check now: shown for reading while the full check
        // runs behind the window (openCheckedBudget once it has passed).
        Database pending = openConnection(target, FileAccess::ReadOnly);
        requireBudgetTables(pending);
        pending.setBeingChecked(true);
        said.checkPending = true;
        return pending;
    }
    if (checkInFull) {
        const QString finding = fullIntegrityCheck(target);
        if (!finding.isEmpty()) {
            // Shown for reading only, and never written: not even the
            // follow-up rows of the month or an upgrade of its format.
            Database damaged = openConnection(target, FileAccess::ReadOnly);
            requireBudgetTables(damaged);
            damaged.markDamaged();
            said.damage = finding;
            return damaged;
        }
    }
    Database db = openCheckedBudget(target, format);
    db.noteVerified(asLastVerified);
    return db;
}

} // namespace

Database openBudget(const QString& path, const BudgetFormat& format)
{
    return openUntrustedBudget(path, VerifiedBudgets(), nullptr, -1, format, false);
}

Database openBudget(const QString& path, const VerifiedBudgets& verified, OpeningNotes* notes,
                    qint64 checkInFullUpTo, const BudgetFormat& format)
{
    return openUntrustedBudget(path, verified, notes, checkInFullUpTo, format, true);
}

Database openCheckedBudget(const QString& path, const BudgetFormat& format)
{
    const QString target = resolvedBudgetPath(path);
    requireSqliteFile(target);
    const JournalKind journal = inspectJournal(target);
    if (journal == JournalKind::Hot)
        throw OpenHeldBack(QStringLiteral("A journal of unfinished changes appeared beside the budget while it was "
                                         "checked; open it again."));
    const int version = checkOnReadOnlyConnection(target, format);
    // A newer format than this program knows is only read: what it would
    // write could break what the newer program keeps there.
    Database db =
        openConnection(target, format.knows(version) ? FileAccess::ReadWrite : FileAccess::ReadOnly);
    requireBudgetTables(db);
    if (!db.isReadOnly()) {
        useSingleFileJournal(db);
        // A journal SQLite does not use (emptied, or never written before a
        // kill) goes once the budget has been verified.
        if (journal == JournalKind::Ignorable && inspectJournal(target) == JournalKind::Ignorable)
            QFile::remove(journalOf(target));
        try {
            upgradeBudget(db, format);
        } catch (const DbError& error) {
            throw OpenRefusal(
                QStringLiteral("Its format could not be brought up to date: %1").arg(error.description()));
        }
        attachUndoJournal(db);
    }
    db.noteVerified(false);
    return db;
}

Database openBudgetForReading(const QString& path, const BudgetFormat& format)
{
    requireUsablePath(path);
    const QString target = resolvedBudgetPath(path);
    requireSqliteFile(target);
    inspectJournal(target);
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

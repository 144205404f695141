/*
 * Keeps one row inside a budget file that describes the file's own state when it was last
 * verified, so a later opening can tell whether any commit or write has happened since.
 * recordVerifiedState writes that row in a commit of its own, predicting the counter and size that
 * commit leaves. It then sets the file's modification time to the value it stored and checks the
 * result. isAsLastVerified compares the row with the file under a read lock. Both need the record
 * table in a format version that `format` knows, and both answer false on any database error.
 */
#include "budget/VerifiedState.h"

#include "budget/Connection.h"
#include "budget/VerifiedBudgets.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>

namespace budget {

namespace {

const char* const RecordTable = "budgora_verified_state";

// What identifies a budget file's state.
struct FileState {
    qint64 counter = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 device = 0;
    qint64 inode = 0;

    // The status-change time is left out, since the utimensat call in recordVerifiedState moves it
    // after the row is written.
    friend bool operator==(const FileState&, const FileState&) = default;
};

std::optional<FileState> stateOf(const QString& path)
{
    const std::optional<BudgetFileStatus> file = budgetFileStatus(path);
    if (!file)
        return std::nullopt;
    const struct stat& status = file->status;
    FileState state;
    state.counter = qint64(file->changeCounter);
    state.size = qint64(status.st_size);
    state.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    state.device = qint64(status.st_dev);
    state.inode = qint64(status.st_ino);
    return state;
}

// The file `db` has open holds the record's table, in a version `format` knows.
bool holdsRecordTable(const Database& db, const BudgetFormat& format)
{
    if (!format.knows(formatVersion(db)))
        return false;
    Statement table =
        db.prepare(QStringLiteral("SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = ?1"));
    table.bind(1, RecordTable);
    table.next();
    return table.integer(0) == 1;
}

// The one row of the record; nothing when there is none, or more than one.
std::optional<FileState> recordedState(const Database& db)
{
    Statement row = db.prepare(
        QStringLiteral("SELECT change_counter, size, modified_ns, device, inode FROM budgora_verified_state LIMIT 2"));
    if (!row.next())
        return std::nullopt;
    const FileState recorded{row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.integer(4)};
    if (row.next())
        return std::nullopt;
    return recorded;
}

qint64 nowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + qint64(now.tv_nsec);
}

} // namespace

QStringList verifiedStateStatements()
{
    return {
        QStringLiteral("CREATE TABLE budgora_verified_state (\n"
                       "  change_counter INTEGER NOT NULL,\n"
                       "  size INTEGER NOT NULL,\n"
                       "  modified_ns INTEGER NOT NULL,\n"
                       "  device INTEGER NOT NULL,\n"
                       "  inode INTEGER NOT NULL\n"
                       ")"),
    };
}

bool isAsLastVerified(const QString& path, const BudgetFormat& format)
{
    try {
        Database db = openConnection(path, FileAccess::ReadOnly);
        if (!holdsRecordTable(db, format))
            return false;
        // Read under the file's read lock, which no commit passes: the
        // record and the file's state belong together.
        db.exec(QStringLiteral("BEGIN"));
        // BEGIN alone takes no lock; the SELECT in recordedState takes the shared lock, and
        // stateOf runs while it is held.
        const std::optional<FileState> recorded = recordedState(db);
        const std::optional<FileState> now = recorded ? stateOf(path) : std::nullopt;
        db.exec(QStringLiteral("COMMIT"));
        return recorded && now && *recorded == *now;
    } catch (const DbError&) {
        return false;
    }
}

bool recordVerifiedState(const QString& path, const BudgetFormat& format)
{
    // A file that already matches its row is left alone, since another commit would only move its
    // counter again.
    if (isAsLastVerified(path, format))
        return true;
    std::optional<FileState> recorded;
    try {
        Database db = openConnection(path, FileAccess::ReadWrite);
        if (db.isReadOnly() || !holdsRecordTable(db, format))
            return false;
        useSingleFileJournal(db);
        Transaction transaction(db);
        // Under the write lock, before anything is written: the header is
        // the last commit's, and this commit moves its counter on by one.
        recorded = stateOf(path);
        if (!recorded)
            return false;
        // The header counter is 32 bits, so it wraps: a recorded 0xffffffff gives 0.
        recorded->counter = (recorded->counter + 1) & 0xffffffff;
        // This is the time the file is given below, not the one the commit leaves.
        recorded->modifiedNs = nowNs();
        db.exec(QStringLiteral("DELETE FROM budgora_verified_state"));
        db.prepare(QStringLiteral("INSERT INTO budgora_verified_state (change_counter, size, modified_ns, device, "
                                  "inode) VALUES (?1, 0, ?2, ?3, ?4)"))
            .bindAll(recorded->counter, recorded->modifiedNs, recorded->device, recorded->inode)
            .run();
        // The row is in place: its size field takes no new page.
        {
            Statement pages =
                db.prepare(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
            pages.next();
            // The file's size once this commit is written; for example, 12 pages of 4096 bytes
            // give 49152.
            recorded->size = pages.integer(0);
        }
        db.prepare(QStringLiteral("UPDATE budgora_verified_state SET size = ?1")).bind(1, recorded->size).run();
        transaction.commit();
    } catch (const DbError&) {
        return false;
    }
    // The access time is left as it is, and the modification time is set to the stored value; for
    // example, 1500000001 ns becomes 1 s and 500000001 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(recorded->modifiedNs / 1000000000), long(recorded->modifiedNs % 1000000000)}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return false;
    // True only when the file after the commit matches the row in counter, size, time, device and
    // inode; otherwise the next isAsLastVerified answers false.
    return stateOf(path) == recorded;
}

} // namespace budget

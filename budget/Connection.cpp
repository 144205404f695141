#include "budget/Connection.h"

#include "budget/IntegrityCheck.h"
#include "budget/TextFunctions.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace budget {

namespace {

constexpr int LockWaitLimitMs = 2000;

// The longest one step of a statement may run on a budget connection: far
// above what the largest budgets need (renaming a category of a million
// expenses), and short of a program that no longer answers for good.
constexpr std::chrono::milliseconds StepTimeLimit = std::chrono::seconds(60);

QString lastError(sqlite3* db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// The busy handler of the connections that write: waits up to the limit,
// in growing steps, and meanwhile interrupts the integrity checks, whose
// read lock may be what it waits for.
int waitForLock(void*, int calls)
{
    interruptIntegrityChecks();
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

int openFlags(FileAccess access)
{
    switch (access) {
    case FileAccess::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case FileAccess::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case FileAccess::Create:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    return SQLITE_OPEN_READONLY;
}

} // namespace

Database openConnection(const QString& path, FileAccess access)
{
    sqlite3* handle = nullptr;
    // A connection is used by one thread at a time (a check or a backup on a
    // thread of its own opens its own), so the engine need not lock its
    // mutex around every call that reads a column of a row.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                   openFlags(access) | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, nullptr);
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
    if (access == FileAccess::ReadOnly)
        sqlite3_busy_timeout(handle, LockWaitLimitMs);
    else
        sqlite3_busy_handler(handle, waitForLock, nullptr);
    limitLengths(handle);
    db.exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    return db;
}

void useSingleFileJournal(Database& db)
{
    db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

} // namespace budget

#include "budget/IntegrityCheck.h"

#include "budget/Connection.h"
#include "budget/Schema.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace budget {

namespace {

// The connections of the integrity checks now running; guarded by checksMutex.
std::mutex checksMutex;
std::vector<sqlite3*> runningChecks;

IntegrityReport reportOf(const DbError& error)
{
    if (isDamageCode(error.code()))
        return {IntegrityVerdict::Damaged, error.description()};
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_INTERRUPT || primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {IntegrityVerdict::Interrupted, error.description()};
    return {IntegrityVerdict::Unchecked, error.description()};
}

// A read-only connection to `path` for a check that reads the whole file in
// one step; `cached` gives it a page cache as large as the file: without one
// the check of each index against its table reads the same pages again and
// again. The cache stops at 64 MiB (about 250,000 expenses), so that a
// check of a large budget, which runs beside the program's own work, keeps
// the program's memory bounded; past it, pages come from the system's cache.
Database checkingConnection(const QString& path, bool cached)
{
    Database db = openConnection(path, FileAccess::ReadOnly);
    db.setStepTimeLimit(std::chrono::milliseconds(0));
    if (cached) {
        const qint64 cacheKiB = std::clamp<qint64>(QFileInfo(path).size() / 1024 + 1024, 2048, 64 * 1024);
        db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
    }
    return db;
}

const QString TableCheck = QStringLiteral("SELECT * FROM pragma_integrity_check(?1)");

} // namespace

QString firstCheckFinding(const Database& db, const QString& sql, const QString& table)
{
    try {
        Statement check = db.prepare(sql);
        if (!table.isNull())
            check.bindAll(table);
        if (!check.next())
            return QStringLiteral("the check gave no answer");
        const QString answer = check.text(0);
        return answer == QLatin1String("ok") ? QString() : answer;
    } catch (const DbError& error) {
        if (isDamageCode(error.code()))
            return error.description();
        throw;
    }
}

QString fullIntegrityFinding(const QString& path, const std::function<void()>& meanwhile)
{
    const QString expenses = budgetTables().front().name;
    std::future<QString> expenseFinding = std::async(std::launch::async, [path, expenses] {
        return firstCheckFinding(checkingConnection(path, true), TableCheck, expenses);
    });
    // The rest, meanwhile, on this thread: the future's end waits for the
    // other half even when this one throws.
    QString finding;
    std::exception_ptr failure;
    {
        const Database db = checkingConnection(path, false);
        finding = firstCheckFinding(db, QStringLiteral("PRAGMA quick_check(1)"));
        if (finding.isEmpty()) {
            QStringList tables;
            Statement names = db.prepare(
                QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> ?1 ORDER BY name"));
            names.bindAll(expenses);
            while (names.next())
                tables << names.text(0);
            for (const QString& table : tables)
                if (finding = firstCheckFinding(db, TableCheck, table); !finding.isEmpty())
                    break;
        }
    }
    if (finding.isEmpty() && meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    const QString other = expenseFinding.get();
    if (!other.isEmpty())
        return other;
    if (!finding.isEmpty())
        return finding;
    if (failure)
        std::rethrow_exception(failure);
    return {};
}

void interruptIntegrityChecks()
{
    const std::lock_guard guard(checksMutex);
    for (sqlite3* check : runningChecks)
        sqlite3_interrupt(check);
}

IntegrityCheck::IntegrityCheck(QString path, Depth depth) : path_(std::move(path)), depth_(depth) {}

IntegrityCheck::~IntegrityCheck() { finish(); }

void IntegrityCheck::begin()
{
    if (db_.isOpen() || early_)
        return;
    try {
        Database db = openConnection(path_, FileAccess::ReadOnly);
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
        if (depth_ == Depth::Full)
            db_.setStepTimeLimit(std::chrono::milliseconds(0)); // one step reads the whole file
        Statement check = db_.prepare(depth_ == Depth::Full ? QStringLiteral("PRAGMA integrity_check(1)")
                                                            : QStringLiteral("PRAGMA quick_check(1)"));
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

#include "budget/IntegrityCheck.h"

#include "budget/Connection.h"

#include <sqlite3.h>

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

} // namespace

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

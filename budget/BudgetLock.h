#pragma once

#include "budget/Sqlite.h"

#include <QString>

namespace budget {

// Refusal of a budget that another Budgora has open.
class BudgetInUse : public DbError {
public:
    explicit BudgetInUse(const QString& budgetPath);
};

// Marks a budget file as open in this program, for as long as the object
// lives: an advisory lock (flock) on a lock file beside the real budget,
// ".NAME.lock" (a shorter name when that is too long: besideFile), and
// one on the budget file itself, so that every name of
// the file (a hard link, a symlink, a bind-mounted path) is refused alike.
// The locks belong to the open file descriptions, so a second acquire of
// the same budget fails even within one process. A lock file left by a
// program that crashed holds no lock and is simply taken over; the file is
// removed again when the lock is released.
class BudgetLock {
public:
    BudgetLock() = default;
    BudgetLock(BudgetLock&& other) noexcept;
    BudgetLock& operator=(BudgetLock&& other) noexcept;
    BudgetLock(const BudgetLock&) = delete;
    BudgetLock& operator=(const BudgetLock&) = delete;
    ~BudgetLock();

    // Locks the budget at `budgetPath` (which need not exist yet). Throws
    // BudgetInUse when another holder has it. When no lock can be made (a
    // read-only directory, say), the result holds none and problem() says
    // why: the budget may still be opened.
    static BudgetLock acquire(const QString& budgetPath);

    // Locks the budget file now at `budgetPath` as well, in place of the
    // file locked before: for a budget created or replaced after acquire().
    // Throws BudgetInUse when another holder has that file.
    void holdBudgetFile(const QString& budgetPath);

    bool isHeld() const { return fd_ >= 0; }
    // Why no lock could be made; empty when held or never asked for.
    QString problem() const { return problem_; }
    QString lockPath() const { return lockPath_; }
    void release();

private:
    int fd_ = -1;
    int budgetFd_ = -1; // the budget file's own descriptor, locked
    QString lockPath_;
    QString problem_;
};

// The lock file that stands for the budget at `budgetPath`.
QString lockFilePath(const QString& budgetPath);

} // namespace budget

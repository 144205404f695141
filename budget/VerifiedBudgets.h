#pragma once

#include <QString>

#include <sys/stat.h>

#include <optional>

namespace budget {

// A budget file's status and the change counter of its header (bytes 24 to
// 27), which moves at every commit; nothing when it is not a regular file
// that can be read.
struct BudgetFileStatus {
    struct stat status {};
    quint32 changeCounter = 0;
};
std::optional<BudgetFileStatus> budgetFileStatus(const QString& budgetPath);

// The program's record of the budget files it verified and then closed
// cleanly: for each, what identifies the file as it was left (device,
// inode, size, times of last change, and the change counter in the file's
// header). A budget whose file still matches its entry was not touched
// since, by this program or any other, and is opened without the full
// integrity check; any other file gets the full check. The record is one
// small text file in the program's application directory, rewritten whole;
// a record that cannot be read or written only costs a full check.
class VerifiedBudgets {
public:
    // No record file: no budget counts as verified.
    VerifiedBudgets() = default;
    explicit VerifiedBudgets(QString recordFile);

    // True when the budget file at `budgetPath` is exactly as it was when
    // it was remembered.
    bool holds(const QString& budgetPath) const;
    // Remembers the budget file as it is now (after it was verified and
    // closed). Failures to write the record are ignored.
    void remember(const QString& budgetPath) const;
    // Drops the budget's entry, if any.
    void forget(const QString& budgetPath) const;

private:
    QString recordFile_;
};

} // namespace budget

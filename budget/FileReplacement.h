#pragma once

#include "budget/BudgetLock.h"
#include "budget/Sqlite.h"
#include "budget/TemporaryClaim.h"

#include <QString>

#include <functional>
#include <vector>

namespace budget {

// What a budget holds, as far as a copy of it must keep it: the rows of each
// of the six tables, the sums of their number fields (amounts, years) and
// the format version.
struct BudgetFigures {
    std::vector<qint64> rowCounts;
    std::vector<qint64> sums;
    int formatVersion = 0;

    friend bool operator==(const BudgetFigures&, const BudgetFigures&) = default;
};

// The figures of the budget `db` as it stands.
BudgetFigures figuresOf(const Database& db);

// The figures of a new budget, empty, of format `version`.
BudgetFigures emptyBudgetFigures(int version);

// The one way a budget file is replaced (compaction, the security copy,
// the creation of a budget): the new file is written under a temporary
// name, locked while it is written, then checked (it opens as a budget,
// passes the integrity check and holds the figures expected), synced,
// renamed over the target, and the target's directory is synced. A kill at
// any moment leaves the old target or the new one, whole; a temporary file
// that a killed replacement left is removed by the next one of that name.
// A target that another program holds as its open budget (BudgetLock) is
// never replaced: claim() refuses it, and the target's lock is held from
// then until the replacement is done.
class FileReplacement {
public:
    // The new file is written at `temporaryPath`: beside the target
    // (temporaryBeside) unless the caller has a place of its own for it; on
    // another file system than the target it is copied beside the target
    // before the rename.
    // `heldByCaller`, when given, is the caller's own lock on the target
    // (the budget it has open): it stands for the lock taken otherwise.
    FileReplacement(QString target, QString temporaryPath, const BudgetLock* heldByCaller = nullptr);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Unless the replacement was made, removes what it wrote.
    ~FileReplacement();

    const QString& target() const { return target_; }
    const QString& temporaryPath() const { return temporaryPath_; }

    // Claims the temporary name, then locks the target: false when another
    // program is writing at the temporary name or it cannot be made
    // (problem() says why); throws BudgetInUse when another program holds
    // the target. A file that a killed program left at the temporary name
    // is removed first.
    bool claim();
    QString problem() const { return claim_.problem(); }

    // How the new file is checked before the rename: PRAGMA quick_check, or
    // PRAGMA integrity_check (indexes against their tables as well) for a
    // file that must be known whole, such as a backup.
    enum class Check { Quick, Full };

    // Checks the file written at the temporary path against `expected`
    // (`check` deep), syncs it and renames it over the target.
    // `beforeRename`, when given, is called with the file about to be
    // renamed (the caller's last checks and attributes), before its sync;
    // under the full check both run while the longer half of the check is
    // still at work, and the rename waits for the whole check.
    // Throws DbError; the target is then as it was.
    void replace(const BudgetFigures& expected, const std::function<void(const QString&)>& beforeRename = {},
                 Check check = Check::Quick);

    // Replaces the target by a byte-for-byte copy of the file `verified`,
    // checked before, whose SHA-256 (in hex) is `sha256`: the copy is
    // written at the temporary path while the bytes read are hashed, synced,
    // read back from the disk and renamed over the target only when what was
    // read and what is read back both have that hash. Throws DbError; the
    // target is then as it was.
    void replaceByCopyOf(const QString& verified, const QByteArray& sha256);

private:
    // Renames the new file over the target; on another file system it is
    // first copied beside the target, and `lastSteps` runs again on that copy.
    void renameIntoPlace(const std::function<void(const QString&)>& lastSteps);

    QString target_;
    QString temporaryPath_;
    const BudgetLock* heldByCaller_ = nullptr;
    BudgetLock targetLock_;
    TemporaryClaim claim_;
    bool claimed_ = false;
    bool replaced_ = false;
};

// The temporary name beside `target` of a replacement made for `purpose`:
// ".NAME.budgora-PURPOSE" (a shorter name when that is too long:
// besideFile), one per target and purpose.
QString temporaryBeside(const QString& target, const QString& purpose);

// Syncs a file's contents to the disk. Throws DbError.
void syncFile(const QString& path);
// Syncs a directory, so that the names renamed or made in it last. Throws DbError.
void syncDirectory(const QString& directory);

} // namespace budget

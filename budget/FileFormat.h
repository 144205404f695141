#pragma once

#include "budget/Sqlite.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace budget {

// The names of the program's own tables and indexes beyond version 0 begin
// with this prefix (letter case aside, as the engine compares names), so
// that they cannot clash with another tool's.
inline constexpr const char* OwnNamePrefix = "budgora_";

// One upgrade of the format: the statements that take a budget from the
// version before to `version`. They may create, alter and drop the
// program's own tables and indexes and write into its own tables; anything
// else (a change of the six tables' rows or fields, a trigger, a view, a
// pragma, a transaction) is refused by the engine while they run.
struct UpgradeStep {
    int version = 0;
    QStringList statements;
};

// The program's own table or index, as the schema of a file holds it.
struct OwnObject {
    QString type; // "table" or "index"
    QString name;
    QString table;
    QString sql;

    friend bool operator==(const OwnObject&, const OwnObject&) = default;
};

// The format of budget files as a program knows it: version 0 (the six
// tables and the program's indexes, as schemaStatements() makes them) and
// the upgrade steps after it. A file's version is its PRAGMA user_version:
// a file made by another tool with the six tables alone is version 0.
class BudgetFormat {
public:
    // The steps' versions must run 1, 2, 3... (std::invalid_argument).
    explicit BudgetFormat(std::vector<UpgradeStep> steps = {});

    // The format this program writes.
    static const BudgetFormat& current();

    const std::vector<UpgradeStep>& steps() const { return steps_; }
    int latestVersion() const { return int(steps_.size()); }
    // True for the versions this program can read and write: 0 to the latest.
    bool knows(int version) const { return version >= 0 && version <= latestVersion(); }
    // The program's own tables and indexes of a file of a known `version`,
    // ordered by name.
    std::vector<OwnObject> ownObjects(int version) const;

private:
    std::vector<UpgradeStep> steps_;
};

// The format version of the file `db` has open.
int formatVersion(const Database& db);

// The own tables and indexes the file holds, ordered by name.
std::vector<OwnObject> ownObjectsOf(const Database& db);

// One of the checks of opening: a file of a version `format` knows holds
// exactly the program's own tables and indexes of its version, as the
// program makes them (a file of a later version is only read). Returns the
// file's version. Throws DbError.
int requireKnownOwnObjects(const Database& db, const BudgetFormat& format);

// Makes a new budget's schema on the empty file `db` has open: version 0,
// then every step, the version last; in one transaction.
void writeNewSchema(Database& db, const BudgetFormat& format);

// Brings a budget of an older version up to the latest, one step after the
// other, each in one transaction with the version it reaches. Nothing is
// done on a file that is read-only, damaged or of a version `format` does
// not know. Throws DbError, the step that failed having changed nothing.
void upgradeBudget(Database& db, const BudgetFormat& format);

} // namespace budget

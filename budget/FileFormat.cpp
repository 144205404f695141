#include "budget/FileFormat.h"

#include "budget/BankImportTables.h"
#include "budget/Connection.h"
#include "budget/Schema.h"
#include "budget/UndoJournal.h"
#include "budget/VerifiedState.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace budget {

namespace {

bool isOwnName(const char* name)
{
    return name && sqlite3_strnicmp(name, OwnNamePrefix, int(std::char_traits<char>::length(OwnNamePrefix))) == 0;
}

// The index the engine makes for a unique field of an own table.
bool isOwnAutomaticIndex(const char* name)
{
    constexpr const char* automatic = "sqlite_autoindex_";
    const int length = int(std::char_traits<char>::length(automatic));
    return name && sqlite3_strnicmp(name, automatic, length) == 0 && isOwnName(name + length);
}

// The engine's own bookkeeping, which the schema changes of a step write.
bool isEngineTable(const char* name)
{
    for (const char* table : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_sequence"})
        if (name && sqlite3_stricmp(name, table) == 0)
            return true;
    return false;
}

// While a step's statements are prepared: what a step may do.
int authorizeStep(void*, int action, const char* first, const char* second, const char*, const char*)
{
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_INDEX: // the index's name; its table may be one of the six
    case SQLITE_DROP_INDEX:
    case SQLITE_REINDEX: // also asked when an index is made
        return isOwnName(first) || isOwnAutomaticIndex(first) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ALTER_TABLE:
        return isOwnName(second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isOwnName(first) || isEngineTable(first) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// Runs the statements of one step with the engine refusing what a step may
// not do: a check added to the connection's own authorizer (which goes on
// watching what statements write, for the change notices).
void runAuthorizedStatements(Database& db, const UpgradeStep& step)
{
    struct Limits {
        explicit Limits(Database& db) : db(db)
        {
            db.setAuthorizerCheck([](int action, const char* first, const char* second, const char* database) {
                return authorizeStep(nullptr, action, first, second, database, nullptr);
            });
        }
        Limits(const Limits&) = delete;
        Limits& operator=(const Limits&) = delete;
        ~Limits() { db.setAuthorizerCheck({}); }
        Database& db;
    };
    const Limits limits(db);
    for (const QString& statement : step.statements)
        db.exec(statement);
}

// An empty budget in memory, at version `version` of `format`.
Database scratchBudget(const BudgetFormat& format, int version)
{
    Database scratch = openConnection(QStringLiteral(":memory:"), FileAccess::Create);
    for (const QString& statement : schemaStatements())
        scratch.exec(statement);
    for (int i = 0; i < version; ++i)
        runAuthorizedStatements(scratch, format.steps()[std::size_t(i)]);
    return scratch;
}

void setVersion(Database& db, int version)
{
    // A number of the program's own, never a text from outside.
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace

BudgetFormat::BudgetFormat(std::vector<UpgradeStep> steps) : steps_(std::move(steps))
{
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (steps_[i].version != int(i) + 1)
            throw std::invalid_argument("The upgrade steps of a budget format must be numbered 1, 2, 3...");
}

const BudgetFormat& BudgetFormat::current()
{
    static const BudgetFormat format(
        {{1, undoJournalStatements()}, {2, bankImportTableStatements()}, {3, undoInlineStepStatements()},
         {4, verifiedStateStatements()}});
    return format;
}

std::vector<OwnObject> BudgetFormat::ownObjects(int version) const
{
    if (version <= 0 || !knows(version))
        return {};
    return ownObjectsOf(scratchBudget(*this, version));
}

int formatVersion(const Database& db)
{
    Statement version = db.prepare(QStringLiteral("PRAGMA user_version"));
    version.next();
    return int(version.integer(0));
}

std::vector<OwnObject> ownObjectsOf(const Database& db)
{
    Statement objects = db.prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM main.sqlite_schema "
                                                  "WHERE name LIKE ?1 ESCAPE '\\' ORDER BY name"));
    objects.bind(1, QString::fromLatin1(OwnNamePrefix).replace(QLatin1Char('_'), QLatin1String("\\_")) +
                        QLatin1Char('%'));
    std::vector<OwnObject> found;
    while (objects.next())
        found.push_back({objects.text(0), objects.text(1), objects.text(2), objects.text(3)});
    return found;
}

int requireKnownOwnObjects(const Database& db, const BudgetFormat& format)
{
    const int version = formatVersion(db);
    if (format.knows(version) && ownObjectsOf(db) != format.ownObjects(version))
        throw DbError(QStringLiteral("The file %1 holds tables of the program's own that are not those of its "
                                     "format (version %2).")
                          .arg(db.fileName())
                          .arg(version));
    return version;
}

void writeNewSchema(Database& db, const BudgetFormat& format)
{
    Transaction transaction(db);
    for (const QString& statement : schemaStatements())
        db.exec(statement);
    for (const UpgradeStep& step : format.steps())
        runAuthorizedStatements(db, step);
    setVersion(db, format.latestVersion());
    transaction.commit();
}

void upgradeBudget(Database& db, const BudgetFormat& format)
{
    if (db.isReadOnly() || db.isDamaged() || !format.knows(formatVersion(db)))
        return;
    for (const UpgradeStep& step : format.steps()) {
        if (formatVersion(db) >= step.version)
            continue;
        Transaction transaction(db);
        // Read again under the write lock: another program may have taken
        // the file further meanwhile.
        if (formatVersion(db) >= step.version)
            continue;
        runAuthorizedStatements(db, step);
        setVersion(db, step.version);
        transaction.commit();
    }
}

} // namespace budget

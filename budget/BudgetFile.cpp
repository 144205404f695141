#include "budget/BudgetFile.h"

#include "budget/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace budget {

namespace {

// Unicode case folding; ASCII is compared without conversion.
int compareIgnoringCase(void*, int leftSize, const void* left, int rightSize, const void* right)
{
    const auto* l = static_cast<const unsigned char*>(left);
    const auto* r = static_cast<const unsigned char*>(right);
    const int common = std::min(leftSize, rightSize);
    int i = 0;
    for (; i < common; ++i) {
        if (l[i] >= 0x80 || r[i] >= 0x80)
            break;
        const int a = std::tolower(l[i]);
        const int b = std::tolower(r[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (i == common && (i == leftSize || l[i] < 0x80) && (i == rightSize || r[i] < 0x80))
        return leftSize == rightSize ? 0 : (leftSize < rightSize ? -1 : 1);
    const QString a = QString::fromUtf8(reinterpret_cast<const char*>(l + i), leftSize - i).toCaseFolded();
    const QString b = QString::fromUtf8(reinterpret_cast<const char*>(r + i), rightSize - i).toCaseFolded();
    return a.compare(b);
}

QString lastError(sqlite3* db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Opens a connection with the hardening every budget file gets.
Database openConnection(const QString& path, int flags)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags | SQLITE_OPEN_EXRESCODE, nullptr);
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
    const int collation = sqlite3_create_collation_v2(handle, NameCollation, SQLITE_UTF8, nullptr,
                                                      compareIgnoringCase, nullptr);
    if (collation != SQLITE_OK)
        db.fail(collation);
    sqlite3_busy_timeout(handle, 2000);
    db.exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    return db;
}

void requireSqliteFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("The file %1 does not exist.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(file.errorString());
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        throw DbError(QStringLiteral("The file %1 is not a database.").arg(path));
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

void useSingleFileJournal(Database& db)
{
    db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
}

qint64 rowCount(const Database& db, const QString& table)
{
    Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    count.next();
    return count.integer(0);
}

// Checks the compacted copy: it opens, it is sound and every table holds
// as many rows as the original.
void verifyCopy(const QString& copyPath, const std::vector<qint64>& expectedCounts)
{
    Database copy = openConnection(copyPath, SQLITE_OPEN_READONLY);
    Statement check = copy.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.text(0) != QLatin1String("ok"))
        throw DbError(QStringLiteral("The compacted copy is damaged."));
    const auto& tables = budgetTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (rowCount(copy, tables[i].name) != expectedCounts[i])
            throw DbError(QStringLiteral("The compacted copy lost rows."));
}

// Moves `from` over `to`; across file systems the copy is first written
// beside `to` so that the final step is still one rename.
void replaceFile(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    if (errno != EXDEV)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    const QString sibling = to + QStringLiteral(".compacting");
    QFile::remove(sibling);
    if (!QFile::copy(from, sibling))
        throw DbError(QStringLiteral("The compacted copy could not be written."));
    try {
        syncPath(sibling, O_RDONLY);
        if (std::rename(QFile::encodeName(sibling).constData(), QFile::encodeName(to).constData()) != 0)
            throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
    } catch (...) {
        QFile::remove(sibling);
        throw;
    }
    QFile::remove(from);
}

} // namespace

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

Database createBudget(const QString& path)
{
    const QString target = resolvedBudgetPath(path);
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("The file %1 already exists.").arg(target));
    Database db = openConnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    useSingleFileJournal(db);
    Transaction transaction(db);
    for (const QString& statement : schemaStatements())
        db.exec(statement);
    transaction.commit();
    return db;
}

Database openBudget(const QString& path)
{
    const QString target = resolvedBudgetPath(path);
    requireSqliteFile(target);
    Database db = openConnection(target, SQLITE_OPEN_READWRITE);
    requireBudgetTables(db);
    if (!db.isReadOnly())
        useSingleFileJournal(db);
    return db;
}

void EnsureMonthFollowUp(Database& db, const QString& monthName, int year)
{
    Statement existing = db.prepare(QStringLiteral("SELECT 1 FROM Suivi WHERE \"Année\" = ?1 AND Mois = ?2 LIMIT 1"));
    existing.bindAll(year, monthName);
    if (existing.next())
        return;
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) "
        "SELECT DISTINCT \"Type dépenses\", ?1, ?2, NULL, 0 FROM \"Type de dépenses\""));
    insert.bindAll(year, monthName);
    insert.run();
}

bool CompactBudget(Database& db, const QString& budgetPath, const QString& temporaryPath)
{
    if (!db.isOpen())
        return false;
    // A file left by an earlier run is not ours to remove: compaction waits.
    if (QFileInfo::exists(temporaryPath) || db.isReadOnly()) {
        db.close();
        return false;
    }
    try {
        db.exec(QStringLiteral("PRAGMA optimize"));
        std::vector<qint64> counts;
        for (const TableLayout& table : budgetTables())
            counts.push_back(rowCount(db, table.name));
        Statement vacuum = db.prepare(QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, temporaryPath);
        vacuum.run();
        db.close();

        verifyCopy(temporaryPath, counts);
        const QString target = resolvedBudgetPath(budgetPath);
        struct stat original {};
        if (::stat(QFile::encodeName(target).constData(), &original) == 0)
            ::chmod(QFile::encodeName(temporaryPath).constData(), original.st_mode & 07777);
        syncPath(temporaryPath, O_RDONLY);
        replaceFile(temporaryPath, target);
    } catch (const DbError&) {
        db.close();
        QFile::remove(temporaryPath);
        return false;
    }
    try {
        syncPath(QFileInfo(resolvedBudgetPath(budgetPath)).absolutePath(), O_RDONLY | O_DIRECTORY);
    } catch (const DbError&) {
        // The rename is done; a directory that cannot be synced changes nothing more.
    }
    return true;
}

} // namespace budget

/*
 * Test helpers that build a budget file with many expense pages, look up which pages hold a table,
 * and then damage the file on purpose. They do this either by overwriting whole pages with filler
 * bytes or by changing a table while its index is hidden from the schema. Queries on the dbstat
 * and schema tables go through RawConnection, a bare read-only sqlite3 handle. Writes go through
 * the program's own budget connections, or straight to the file through QFile. Each helper opens
 * and closes its own connections, so it can be called with the path of a budget that a session
 * already has open.
 */
#include "support/DamagedBudget.h"

#include "budget/BudgetFile.h"
#include "budget/Connection.h"

#include <QDate>
#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace testing_support {

namespace {

// A plain connection, without the program's hardening: the dbstat table
// that lists the pages is refused by it.
class RawConnection {
public:
    // Opens read-only: every query here only reads, and the page damage is done afterwards through
    // QFile.
    explicit RawConnection(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the budget");
    }
    ~RawConnection() { sqlite3_close(db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs `sql` and collects column 0 of each row as an int. At most one parameter is bound, as
    // ?1, and only when the statement has one. A step that does not give a row simply ends the
    // list.
    std::vector<int> integers(const char* sql, const QString& value = {})
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        const QByteArray utf8 = value.toUtf8();
        if (sqlite3_bind_parameter_count(statement) > 0)
            sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        std::vector<int> result;
        while (sqlite3_step(statement) == SQLITE_ROW)
            result.push_back(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3* db = nullptr;
};

int pageSize(const QString& path)
{
    RawConnection raw(path);
    // Damaging a page needs the page size, because a page's offset in the file is (page - 1) ×
    // page size.
    return raw.integers("SELECT page_size FROM pragma_page_size").at(0);
}

} // namespace

void addManyExpenses(const QString& path, int count)
{
    // Everything goes in one transaction, so thousands of rows cost a single commit.
    budget::Database db = budget::openBudget(path);
    budget::Transaction transaction(db);
    budget::Statement insert = db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, "
                                                         "ModePaiement, Description) VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (int i = 0; i < count; ++i) {
        insert.reset();
        // The date cycles over 400 days and the amount keeps rising. For example, i = 450 gives a
        // day offset of 50 and an amount of 10450, so the rows differ and the table grows past one
        // page.
        insert.bindAll(QStringLiteral("Food"), QDate(2025, 1, 1).addDays(i % 400), qint64(10000 + i),
                       QStringLiteral("Cash"), QStringLiteral("A description long enough to fill the pages %1").arg(i));
        insert.run();
    }
    transaction.commit();
}

std::vector<int> leafPagesOf(const QString& path, const QString& table)
{
    RawConnection raw(path);
    // dbstat paths sort in tree order, so the leaves come from the leftmost to the rightmost,
    // which is rowid order. at(0) is not used, so an unknown table gives an empty list.
    return raw.integers("SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path", table);
}

int rootPageOf(const QString& path, const QString& table)
{
    RawConnection raw(path);
    // at(0) throws std::out_of_range when no schema entry has that name.
    return raw.integers("SELECT rootpage FROM sqlite_schema WHERE name = ?1", table).at(0);
}

void damagePage(const QString& path, int page)
{
    const int size = pageSize(path);
    QFile file(path);
    // Pages below 2 are refused, because page 1 begins with the file header. For example, page 3
    // with 4096-byte pages is sought at offset 8192.
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * size))
        throw std::runtime_error("cannot damage that page");
    file.write(QByteArray(size, '\xee'));
}

void damageEveryTable(const QString& path)
{
    std::vector<int> pages;
    {
        RawConnection raw(path);
        // The schema pages are kept out, so the schema still parses and only table and index reads
        // fail.
        pages = raw.integers("SELECT pageno FROM dbstat WHERE name NOT IN ('sqlite_schema', 'sqlite_master')");
    }
    for (const int page : pages)
        damagePage(path, page);
    // The file change counter (4 bytes, big-endian, at offset 24) tells an
    // open connection that its cached pages are stale.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(24))
        throw std::runtime_error("cannot mark the budget changed");
    QByteArray counter = file.read(4);
    if (counter.size() != 4)
        throw std::runtime_error("cannot mark the budget changed");
    // Byte 3 is the least significant byte of the big-endian counter. The value only has to differ
    // from the one a connection cached.
    counter[3] = char(counter[3] + 1);
    file.seek(24);
    file.write(counter);
}

void desynchroniseIndex(const QString& path)
{
    desynchroniseIndex(path, QStringLiteral("Dépenses DateAchat"),
                       QStringLiteral("UPDATE \"Dépenses\" SET Montant = Montant + 1 WHERE rowid % 7 = 0"));
}

void desynchroniseIndex(const QString& path, const QString& index, const QString& change)
{
    // A connection of the program's own (its collation), without the
    // defensive mode that keeps the schema table from being written.
    const auto writer = [&] {
        budget::Database db = budget::openConnection(path, budget::FileAccess::ReadWrite);
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        return db;
    };
    qint64 root = 0;
    QString sql;
    QString table;
    {
        // The first connection removes the index's schema entry after noting its root page, SQL
        // and table.
        budget::Database db = writer();
        budget::Statement entry =
            db.prepare(QStringLiteral("SELECT rootpage, sql, tbl_name FROM sqlite_schema WHERE name = ?1"));
        entry.bind(1, index);
        if (!entry.next())
            throw std::runtime_error("no such index");
        root = entry.integer(0);
        sql = entry.text(1);
        table = entry.text(2);
        db.prepare(QStringLiteral("DELETE FROM sqlite_schema WHERE name = ?1")).bind(1, index).run();
    }
    // A new connection parses the schema without the index, so `change` updates the table and
    // leaves the index's pages as they were.
    budget::Database db = writer();
    db.exec(change);
    // Putting back the old row, with the old root page, makes the stale index visible again.
    db.prepare(QStringLiteral("INSERT INTO sqlite_schema VALUES ('index', ?1, ?2, ?3, ?4)"))
        .bindAll(index, table, root, sql)
        .run();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testing_support

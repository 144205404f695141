#include "budget/Import.h"

#include "budget/BudgetFile.h"
#include "budget/Expenses.h"
#include "budget/PageCache.h"
#include "budget/Schema.h"
#include "budget/UndoJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace budget {

namespace {

// The seven fields of an expense, in stored order.
constexpr const char* ExpenseFields =
    "\"Catégorie\", \"DateAchat\", \"Montant\", \"ModePaiement\", \"Description\", \"Commerce\", \"Ville\"";

// Above this many added expenses (and a tenth of the table), the table's
// statistics are refreshed so that the query planner keeps choosing well.
constexpr qint64 AnalyzeThreshold = 10000;

// Calls keepGoing from inside the engine's work on each connection it is
// installed on; a false answer (or a failure of keepGoing) interrupts the
// statement that runs.
class ProgressWatch {
public:
    ProgressWatch(const std::function<bool()>& keepGoing, std::initializer_list<Database*> connections)
        : keepGoing_(keepGoing), connections_(connections)
    {
        if (keepGoing_)
            for (Database* db : connections_)
                db->setInterruptCheck([this] { return stopped(); });
    }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;
    ~ProgressWatch()
    {
        for (Database* db : connections_)
            db->setInterruptCheck({});
    }

    bool cancelled() const { return cancelled_; }
    // Asks keepGoing outside the engine (between rows).
    void check()
    {
        if (stopped())
            throw ImportCancelled();
    }

private:
    bool stopped()
    {
        if (!cancelled_ && keepGoing_) {
            try {
                cancelled_ = !keepGoing_();
            } catch (...) {
                cancelled_ = true;
            }
        }
        return cancelled_;
    }

    const std::function<bool()>& keepGoing_;
    std::vector<Database*> connections_;
    bool cancelled_ = false;
};

// A prepared statement that hands out the engine's own values, so that a
// value is copied with its stored type.
class RawStatement {
public:
    RawStatement(const Database& db, const char* sql) : db_(db)
    {
        const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            db.fail(rc);
    }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    ~RawStatement() { sqlite3_finalize(stmt_); }

    sqlite3_stmt* get() const { return stmt_; }
    bool next()
    {
        const int rc = db_.step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        sqlite3_reset(stmt_);
        db_.fail(rc);
    }

private:
    const Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The source's expenses, copied as stored into a temporary table of the
// target's connection. Returns how many.
qint64 copySourceRows(const Database& source, Database& target, ProgressWatch& progress)
{
    target.exec(QStringLiteral("CREATE TEMP TABLE budgora_import_rows (seq INTEGER PRIMARY KEY, c, d, m, p, de, co, v)"));
    RawStatement insert(target, "INSERT INTO temp.budgora_import_rows (c, d, m, p, de, co, v) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const QByteArray select = QByteArray("SELECT ") + ExpenseFields + " FROM main.\"Dépenses\"";
    std::optional<RawStatement> rows;
    try {
        rows.emplace(source, select.constData());
    } catch (const DbError& error) {
        throw ImportSourceRefused(error.description(), true, isDamageCode(error.code()));
    }
    qint64 count = 0;
    for (;;) {
        bool more = false;
        try {
            more = rows->next();
        } catch (const DbError& error) {
            if (progress.cancelled())
                throw ImportCancelled();
            throw ImportSourceRefused(error.description(), true, true);
        }
        if (!more)
            break;
        for (int i = 0; i < 7; ++i) {
            const int rc = sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(rows->get(), i));
            if (rc != SQLITE_OK)
                target.fail(rc);
        }
        insert.next();
        sqlite3_reset(insert.get());
        if (++count % 4096 == 0)
            progress.check();
    }
    return count;
}

// A stored value as a person reads it in a message: texts as written (a
// long one cut), no value as "none", the empty text as "empty".
QString shownValue(const Statement& row, int column)
{
    if (row.isNull(column))
        return QStringLiteral("none");
    const QString text = row.text(column);
    if (text.isEmpty())
        return QStringLiteral("empty");
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// Refuses a source whose expenses a budget does not store: names of 1 to 50
// characters (store and city may be empty), descriptions up to 255, dates
// 'YYYY-MM-DD' of the calendar, amounts in whole ten-thousandths. The
// message names the first such expense by its date, amount and category,
// and says what is wrong with it.
void requireStoredForms(const Database& target, const QString& sourcePath)
{
    const auto name = [](const char* field) {
        return QStringLiteral("WHEN %1 IS NOT NULL AND typeof(%1) <> 'text' THEN '%1 text' "
                              "WHEN %1 IS NOT NULL AND length(%1) = 0 THEN '%1 empty' "
                              "WHEN %1 IS NOT NULL AND length(%1) > 50 THEN '%1 long' ")
            .arg(QString::fromLatin1(field));
    };
    const auto optional = [](const char* field, int size) {
        return QStringLiteral("WHEN %1 IS NOT NULL AND typeof(%1) <> 'text' THEN '%1 text' "
                              "WHEN %1 IS NOT NULL AND length(%1) > %2 THEN '%1 long' ")
            .arg(QString::fromLatin1(field))
            .arg(size);
    };
    Statement wrong = target.prepare(
        QStringLiteral("SELECT d, m, c, fault FROM (SELECT seq, d, m, c, CASE "
                       "%1"
                       "WHEN d IS NOT NULL AND NOT (typeof(d) = 'text' AND length(d) = 10"
                       "      AND d GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]' AND d >= '0001-01-01'"
                       "      AND date(d, '+0 days') IS d) THEN 'd' "
                       "WHEN m IS NOT NULL AND typeof(m) <> 'integer' THEN 'm' "
                       "%2%3%4%5"
                       "END AS fault FROM temp.budgora_import_rows) WHERE fault IS NOT NULL ORDER BY seq LIMIT 1")
            .arg(name("c"), name("p"), optional("de", 255), optional("co", 50), optional("v", 50)));
    if (!wrong.next())
        return;
    static const std::pair<const char*, const char*> fields[] = {
        {"c", "category"}, {"p", "payment mode"}, {"de", "description"}, {"co", "store"}, {"v", "city"}};
    const QStringList fault = wrong.text(3).split(QLatin1Char(' '));
    QString problem;
    if (fault[0] == QLatin1String("d")) {
        problem = QStringLiteral("its date is not a day of the calendar written YYYY-MM-DD");
    } else if (fault[0] == QLatin1String("m")) {
        problem = QStringLiteral("its amount is not a whole number of ten-thousandths");
    } else {
        QString field;
        for (const auto& [shortName, wording] : fields)
            if (fault[0] == QLatin1String(shortName))
                field = QString::fromLatin1(wording);
        const int limit = fault[0] == QLatin1String("de") ? 255 : 50;
        if (fault.value(1) == QLatin1String("text"))
            problem = QStringLiteral("its %1 is not a text").arg(field);
        else if (fault.value(1) == QLatin1String("empty"))
            problem = QStringLiteral("its %1 is empty").arg(field);
        else
            problem = QStringLiteral("its %1 is longer than %2 characters").arg(field).arg(limit);
    }
    // An amount stored in whole ten-thousandths is shown as money, any other as written.
    const QString amount = wrong.isNull(1) || fault[0] == QLatin1String("m")
        ? shownValue(wrong, 1)
        : wrong.money(1).toDisplayText(QChar('.'));
    throw ImportSourceRefused(QStringLiteral("The expense of %1 dated %2, amount %3, category %4, cannot be "
                                             "imported: %5.")
                                  .arg(sourcePath, shownValue(wrong, 0), amount, shownValue(wrong, 2), problem),
                              false);
}

// The duplicate rule's key of an expense whose fields are named by `field`
// (given c, d, m, p, de, co or v): dates and amounts exactly, names letter
// case aside as the program compares them, descriptions exactly; an empty
// text is no text.
QStringList duplicateKey(const std::function<QString(const char*)>& field)
{
    const QString names = QStringLiteral(" COLLATE ") + QString::fromLatin1(NameCollation);
    const auto text = [&](const char* name, const QString& collation) {
        return QStringLiteral("nullif(%1, '')").arg(field(name)) + collation;
    };
    return {field("d"),
            field("m"),
            text("c", names),
            text("p", names),
            text("de", QStringLiteral(" COLLATE BINARY")),
            text("co", names),
            text("v", names)};
}

// "a IS b AND ..." over two keys of the same fields.
QString sameKey(const QStringList& left, const QStringList& right)
{
    QStringList terms;
    for (int i = 0; i < left.size(); ++i)
        terms << left[i] + QStringLiteral(" IS ") + right[i];
    return terms.join(QStringLiteral(" AND "));
}

// Adds each source row beyond the copies the budget already holds; returns
// how many were added.
qint64 addMissingRows(Database& target)
{
    const auto prefixed = [](const char* prefix) {
        return [prefix](const char* name) { return QString::fromLatin1(prefix) + QString::fromLatin1(name); };
    };
    const QStringList groupKey = duplicateKey(prefixed("budgora_import_groups."));
    const QStringList rowKey = duplicateKey(prefixed("r."));
    const QStringList rowInGroupKey = duplicateKey(prefixed("g."));
    const QStringList sourceKey = duplicateKey(prefixed(""));
    const QStringList budgetKey = duplicateKey([](const char* name) {
        static const std::pair<const char*, const char*> fields[] = {
            {"c", "Catégorie"}, {"d", "DateAchat"}, {"m", "Montant"}, {"p", "ModePaiement"},
            {"de", "Description"}, {"co", "Commerce"}, {"v", "Ville"}};
        for (const auto& [shortName, storedName] : fields)
            if (qstrcmp(shortName, name) == 0)
                return QStringLiteral("t.\"%1\"").arg(QString::fromUtf8(storedName));
        return QString();
    });

    // Each distinct source row once (by the duplicate rule), with how often
    // the source and the budget hold it; the budget's rows are found through
    // its date and amount index.
    target.exec(QStringLiteral("CREATE TEMP TABLE budgora_import_groups AS "
                               "SELECT c, d, m, p, de, co, v, count(*) AS k, 0 AS present "
                               "FROM temp.budgora_import_rows GROUP BY %1")
                    .arg(sourceKey.join(QStringLiteral(", "))));
    if (purchaseDateIndexed(target)) {
        target.exec(QStringLiteral("UPDATE temp.budgora_import_groups SET present = "
                                   "(SELECT count(*) FROM main.\"Dépenses\" AS t WHERE %1)")
                        .arg(sameKey(budgetKey, groupKey)));
    } else {
        // Without the date index (budgets made by other tools) each group
        // would cost a pass over the budget: make one pass instead, finding
        // each budget row's group through an index of the groups.
        target.exec(QStringLiteral("CREATE INDEX temp.budgora_import_groups_date ON budgora_import_groups (d, m)"));
        target.exec(QStringLiteral("CREATE TEMP TABLE budgora_import_present AS "
                                   "SELECT budgora_import_groups.rowid AS id, count(*) AS n "
                                   "FROM main.\"Dépenses\" AS t CROSS JOIN temp.budgora_import_groups WHERE %1 "
                                   "GROUP BY budgora_import_groups.rowid")
                        .arg(sameKey(budgetKey, groupKey)));
        target.exec(QStringLiteral("UPDATE temp.budgora_import_groups SET present = p.n "
                                   "FROM temp.budgora_import_present AS p WHERE p.id = budgora_import_groups.rowid"));
        target.exec(QStringLiteral("DROP TABLE temp.budgora_import_present"));
    }
    target.exec(QStringLiteral("DELETE FROM temp.budgora_import_groups WHERE present >= k"));
    target.exec(
        QStringLiteral("CREATE INDEX temp.budgora_import_groups_key ON budgora_import_groups (d, m, c, p, de, co, v)"));

    // The source's rows in its order; the n-th copy of a row is added when
    // the budget holds fewer than n.
    Statement add = target.prepare(QStringLiteral(
        "INSERT INTO main.\"Dépenses\" (%1) "
        "SELECT r.c, r.d, r.m, r.p, r.de, r.co, r.v FROM ("
        " SELECT seq, c, d, m, p, de, co, v, "
        "  row_number() OVER (PARTITION BY %2 ORDER BY seq) AS occurrence"
        " FROM temp.budgora_import_rows) AS r "
        "JOIN temp.budgora_import_groups AS g ON %3 "
        "WHERE r.occurrence > g.present ORDER BY r.seq")
                                      .arg(QString::fromUtf8(ExpenseFields), sourceKey.join(QStringLiteral(", ")),
                                           sameKey(rowKey, rowInGroupKey)));
    add.run();
    return target.changes();
}

qint64 expenseCount(const Database& db)
{
    Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM main.\"Dépenses\""));
    count.next();
    return count.integer(0);
}

} // namespace

bool isSameFile(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ImportResult importExpenses(Database& target, const QString& sourcePath, const std::function<bool()>& keepGoing)
{
    if (!target.isOpen())
        throw DbError(QStringLiteral("No budget is open."));
    if (target.isDamaged())
        throw DbError(target.damageDescription());
    if (target.isReadOnly())
        throw DbError(QStringLiteral("The budget %1 is read-only.").arg(target.fileName()));
    if (isSameFile(sourcePath, target.fileName()))
        throw ImportSourceRefused(QStringLiteral("The file %1 is the budget itself.").arg(sourcePath), false);

    Database source;
    try {
        source = openBudgetForReading(sourcePath);
    } catch (const DbError& error) {
        throw ImportSourceRefused(error.description(), true, isDamageCode(error.code()));
    }

    ProgressWatch progress(keepGoing, {&source, &target});
    // The added rows land all over the budget's indexes.
    const PageCacheSize cache(target, LargeWorkCacheKiB);
    ImportResult result;
    try {
        Savepoint savepoint(target);
        target.exec(QStringLiteral("DROP TABLE IF EXISTS temp.budgora_import_rows; "
                                   "DROP TABLE IF EXISTS temp.budgora_import_groups; "
                                   "DROP TABLE IF EXISTS temp.budgora_import_present"));
        const qint64 sourceRows = copySourceRows(source, target, progress);
        requireStoredForms(target, sourcePath);
        result.added = addMissingRows(target);
        result.alreadyPresent = sourceRows - result.added;
        progress.check();
        if (result.added >= AnalyzeThreshold && result.added * 10 >= expenseCount(target)) {
            target.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
            target.exec(QStringLiteral("ANALYZE main.\"Dépenses\""));
        }
        target.exec(QStringLiteral("DROP TABLE temp.budgora_import_rows; DROP TABLE temp.budgora_import_groups"));
        const UndoStep step(target, QStringLiteral("import of %1 from %2")
                                        .arg(countOf(result.added, "expense"), QFileInfo(sourcePath).fileName()));
        savepoint.release();
    } catch (const ImportCancelled&) {
        throw;
    } catch (const ImportSourceRefused&) {
        throw;
    } catch (const DbError&) {
        if (progress.cancelled())
            throw ImportCancelled();
        throw;
    }
    return result;
}

} // namespace budget

#include "budget/Expenses.h"

namespace budget {

namespace {

QStringList names(Statement& statement)
{
    QStringList list;
    while (statement.next())
        list << statement.text(0);
    return list;
}

bool hasIndex(const Database& db, const QString& name)
{
    Statement statement =
        db.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1 AND tbl_name = ?2"));
    statement.bindAll(name, QStringLiteral("Dépenses"));
    return statement.next();
}

// The distinct stores or cities (`field` is one of the program's own column
// names, never user text), Null and the empty text left out; of one category
// when `category` is given. With the field's index, the list leaps from one
// value to the next, a few index seeks per name whatever the number of
// expenses; without it (budgets made elsewhere) one pass over the expenses.
QStringList distinctValues(const Database& db, const char* field, const std::optional<QString>& category)
{
    const QString column = QString::fromUtf8(field);
    if (!hasIndex(db, QStringLiteral("Dépenses %1").arg(column))) {
        Statement statement = db.prepare(
            QStringLiteral("SELECT DISTINCT \"%1\" FROM \"Dépenses\" WHERE \"%1\" IS NOT NULL AND \"%1\" <> ''%2")
                .arg(column, category ? QStringLiteral(" AND \"Catégorie\" = ?1") : QString()));
        if (category)
            statement.bind(1, *category);
        return names(statement);
    }
    Statement nextValue =
        db.prepare(QStringLiteral("SELECT min(\"%1\") FROM \"Dépenses\" WHERE \"%1\" > ?1").arg(column));
    Statement usedInCategory = db.prepare(
        QStringLiteral("SELECT 1 FROM \"Dépenses\" WHERE \"%1\" = ?1 AND \"Catégorie\" = ?2 LIMIT 1").arg(column));
    QStringList list;
    QString previous = QStringLiteral(""); // every name sorts after the empty text; Null never compares
    for (;;) {
        nextValue.reset();
        nextValue.bind(1, previous);
        if (!nextValue.next() || nextValue.isNull(0))
            return list;
        previous = nextValue.text(0);
        if (category) {
            usedInCategory.reset();
            usedInCategory.bindAll(previous, *category);
            if (!usedInCategory.next())
                continue;
        }
        list << previous;
    }
}

} // namespace

bool purchaseDateIndexed(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral(
        "SELECT 1 FROM pragma_index_list('Dépenses') AS list, pragma_index_info(list.name) AS info "
        "WHERE info.seqno = 0 AND info.name = 'DateAchat' LIMIT 1"));
    return statement.next();
}

void insertExpense(const Database& db, const Expense& expense)
{
    db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, "
                              "Description, Commerce, Ville) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"))
        .bindAll(expense.category, expense.purchaseDate, expense.amount, expense.mode, expense.description,
                 expense.store, expense.city)
        .run();
}

bool deleteExpense(const Database& db, qint64 rowid)
{
    db.prepare(QStringLiteral("DELETE FROM \"Dépenses\" WHERE rowid = ?1")).bind(1, rowid).run();
    return db.changes() == 1;
}

bool deleteUnchangedExpense(const Database& db, const FoundExpense& expense)
{
    // Exact comparisons, whatever the fields' collations; a Null category or
    // mode reads as the empty text.
    Statement statement = db.prepare(QStringLiteral(
        "DELETE FROM \"Dépenses\" WHERE rowid = (SELECT rowid FROM \"Dépenses\" "
        "WHERE ifnull(\"Catégorie\", '') = ?1 COLLATE BINARY AND DateAchat IS ?2 AND Montant IS ?3 "
        "AND ifnull(ModePaiement, '') = ?4 COLLATE BINARY AND Description IS ?5 COLLATE BINARY "
        "AND Commerce IS ?6 COLLATE BINARY AND Ville IS ?7 COLLATE BINARY ORDER BY rowid <> ?8 LIMIT 1)"));
    statement.bindAll(expense.category, expense.purchaseDate, expense.amount, expense.mode, expense.description,
                      expense.store, expense.city, expense.rowid);
    statement.run();
    return db.changes() == 1;
}

QStringList categoryStores(const Database& db, const QString& category)
{
    return distinctValues(db, "Commerce", category);
}

QStringList categoryCities(const Database& db, const QString& category)
{
    return distinctValues(db, "Ville", category);
}

QStringList allStores(const Database& db) { return distinctValues(db, "Commerce", std::nullopt); }

QStringList allCities(const Database& db) { return distinctValues(db, "Ville", std::nullopt); }

} // namespace budget

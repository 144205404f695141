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

// `field` is one of the program's own column names, never user text.
QStringList distinctOfCategory(const Database& db, const char* field, const QString& category)
{
    Statement statement = db.prepare(QStringLiteral("SELECT DISTINCT \"%1\" FROM \"Dépenses\" WHERE \"Catégorie\" = ?1 "
                                                    "AND \"%1\" IS NOT NULL AND \"%1\" <> ''")
                                         .arg(QString::fromUtf8(field)));
    statement.bind(1, category);
    return names(statement);
}

QStringList distinctOfAll(const Database& db, const char* field)
{
    Statement statement = db.prepare(
        QStringLiteral("SELECT DISTINCT \"%1\" FROM \"Dépenses\" WHERE \"%1\" IS NOT NULL AND \"%1\" <> ''")
            .arg(QString::fromUtf8(field)));
    return names(statement);
}

} // namespace

void insertExpense(const Database& db, const Expense& expense)
{
    db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, "
                              "Description, Commerce, Ville) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"))
        .bindAll(expense.category, expense.purchaseDate, expense.amount, expense.mode, expense.description,
                 expense.store, expense.city)
        .run();
}

QStringList categoryStores(const Database& db, const QString& category)
{
    return distinctOfCategory(db, "Commerce", category);
}

QStringList categoryCities(const Database& db, const QString& category)
{
    return distinctOfCategory(db, "Ville", category);
}

QStringList allStores(const Database& db) { return distinctOfAll(db, "Commerce"); }

QStringList allCities(const Database& db) { return distinctOfAll(db, "Ville"); }

} // namespace budget

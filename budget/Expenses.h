#pragma once

#include "budget/ExpenseSearch.h"
#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace budget {

// One row of "Dépenses"; optional fields not given are stored as Null.
struct Expense {
    QString category;
    QDate purchaseDate;
    Money amount;
    QString mode;
    std::optional<QString> description;
    std::optional<QString> store;
    std::optional<QString> city;
};

// Whether an index of the expenses starts with their purchase date (budgets
// made by other tools may have none).
bool purchaseDateIndexed(const Database& db);

void insertExpense(const Database& db, const Expense& expense);
// Deletes the expense with that rowid (one statement); false when there was none.
bool deleteExpense(const Database& db, qint64 rowid);
// Deletes one stored expense that still holds exactly the values of
// `expense` (letter case included), the one at its rowid when that one
// does; false, deleting nothing, when none does any more: it was changed or
// erased meanwhile. Its rowid alone never picks a row, since an erased
// expense's rowid goes to the next expense added.
bool deleteUnchangedExpense(const Database& db, const FoundExpense& expense);

// Stores and cities named by the category's expenses, once each, empty and
// Null values left out, in the order the table gives them.
QStringList categoryStores(const Database& db, const QString& category);
QStringList categoryCities(const Database& db, const QString& category);

// Every store and city named by an expense, once each, empty and Null left out.
QStringList allStores(const Database& db);
QStringList allCities(const Database& db);

} // namespace budget

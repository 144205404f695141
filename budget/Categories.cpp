/*
 * Reads and writes the category table "Type de dépenses": listing its names, finding one row by
 * name, adding and deleting rows, and rewriting a category's recent stores, cities and payment
 * mode. Additions and deletions run inside an UndoStep that lives until the function returns; the
 * recent-use update opens none.
 */
#include "budget/Categories.h"

#include "budget/Schema.h"
#include "budget/UndoJournal.h"

namespace budget {

namespace {

// findCategory reads these by position: 0 the name, 1 the last mode, 2 to 6 the stores, 7 to 11
// the cities, then 12 to 15 the two amounts and two messages.
const char* const CategoryColumns = "\"Type dépenses\", \"Dernier mode\", Commerce1, Commerce2, Commerce3, Commerce4, "
                                    "Commerce5, Ville1, Ville2, Ville3, Ville4, Ville5, MontAveMois, MontMaxMois, "
                                    "MessAveMois, MessMaxMois";

} // namespace

QStringList categoryNames(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral("SELECT DISTINCT \"Type dépenses\" FROM \"Type de dépenses\""));
    QStringList names;
    // An empty table gives an empty list.
    while (statement.next())
        names << statement.text(0);
    return names;
}

std::optional<CategoryRow> findCategory(const Database& db, const QString& name)
{
    // Letter case aside, whatever the field declares; the exact spelling first.
    Statement statement =
        db.prepare(QStringLiteral("SELECT %1 FROM \"Type de dépenses\" WHERE \"Type dépenses\" = ?1 COLLATE %2 "
                                  "ORDER BY \"Type dépenses\" IS NOT ?1 COLLATE BINARY LIMIT 1")
                       .arg(QString::fromUtf8(CategoryColumns), QString::fromLatin1(NameCollation)));
    // ?1 is used twice: once to match under NameCollation, once to rank. The exact spelling ranks
    // 0, any other match 1. Looking up "food" with rows "Food" and "food" returns "food".
    statement.bind(1, name);
    if (!statement.next())
        return std::nullopt;
    CategoryRow row;
    row.name = statement.text(0);
    row.lastMode = statement.optionalText(1);
    // With i = 0, the first store is read from column 2 and the first city from column 7.
    for (int i = 0; i < 5; ++i) {
        row.stores[i] = statement.optionalText(2 + i);
        row.cities[i] = statement.optionalText(7 + i);
    }
    row.warningAmount = statement.optionalMoney(12);
    row.exceededAmount = statement.optionalMoney(13);
    row.warningMessage = statement.optionalText(14);
    row.exceededMessage = statement.optionalText(15);
    return row;
}

void addCategory(const Database& db, const QString& name)
{
    const UndoStep step(db, QStringLiteral("addition of the category %1").arg(name));
    db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES (?1)")).bind(1, name).run();
}

void deleteCategory(const Database& db, const QString& name)
{
    const UndoStep step(db, QStringLiteral("erase of the category %1").arg(name));
    // The = uses the field's declared collation, since the field is its left operand.
    db.prepare(QStringLiteral("DELETE FROM \"Type de dépenses\" WHERE \"Type dépenses\" = ?1")).bind(1, name).run();
}

void updateCategoryRecentUse(const Database& db, const QString& name, const RecentSlots& stores,
                             const RecentSlots& cities, const QString& lastMode)
{
    // A name with no row updates nothing and raises no error.
    Statement statement = db.prepare(QStringLiteral(
        "UPDATE \"Type de dépenses\" SET Commerce1 = ?1, Commerce2 = ?2, Commerce3 = ?3, Commerce4 = ?4, "
        "Commerce5 = ?5, Ville1 = ?6, Ville2 = ?7, Ville3 = ?8, Ville4 = ?9, Ville5 = ?10, \"Dernier mode\" = ?11 "
        "WHERE \"Type dépenses\" = ?12"));
    for (int i = 0; i < 5; ++i) {
        statement.bind(1 + i, stores[i]);
        statement.bind(6 + i, cities[i]);
    }
    statement.bind(11, lastMode);
    statement.bind(12, name);
    statement.run();
}

} // namespace budget

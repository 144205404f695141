// The store and city lists: the same names with the program's indexes (which
// leap from name to name) and without them (budgets made by other tools).
#include "budget/BudgetFile.h"
#include "budget/Expenses.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace budget;

namespace {

// Sorting without regard to case lets lists be compared whatever order the functions return them
// in.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

} // namespace

TEST(StoreLists, TheSameNamesWithAndWithoutTheIndexes)
{
    QTemporaryDir dir;
    Database db = createBudget(dir.filePath(QStringLiteral("lists.bgd")));
    const struct {
        const char* category;
        const char* store; // nullptr for Null
        const char* city;
    } rows[] = {
        {"Food", "Metro", "Montréal"}, {"Food", "METRO", "montréal"}, {"Food", "Épicerie Roy", nullptr},
        {"Food", "", ""},              {"Food", nullptr, "Laval"},    {"Car", "Garage Côté", "Laval"},
        {"Car", "Metro", nullptr},     {"Rent", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        // A null pointer becomes std::nullopt, so the column is stored as Null rather than as
        // empty text.
        const auto optional = [](const char* text) {
            return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
        };
        db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Commerce, "
                                  "Ville) VALUES (?1, '2026-03-01', 10000, 'Cash', ?2, ?3)"))
            .bindAll(QString::fromUtf8(row.category), optional(row.store), optional(row.city))
            .run();
    }

    const auto expectLists = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(sorted(categoryStores(db, QStringLiteral("Food"))), sorted({"Épicerie Roy", "Metro"}));
        // The category is given in lower case, so categories are matched without regard to case.
        EXPECT_EQ(sorted(categoryCities(db, QStringLiteral("food"))), sorted({"Laval", "Montréal"}));
        EXPECT_EQ(sorted(categoryStores(db, QStringLiteral("Car"))), sorted({"Garage Côté", "Metro"}));
        EXPECT_TRUE(categoryStores(db, QStringLiteral("Rent")).isEmpty());
        EXPECT_TRUE(categoryCities(db, QStringLiteral("Nothing")).isEmpty());
        // The whole-budget lists merge all categories, so Metro from Food and Car appears once.
        EXPECT_EQ(sorted(allStores(db)), sorted({"Épicerie Roy", "Garage Côté", "Metro"}));
        EXPECT_EQ(sorted(allCities(db)), sorted({"Laval", "Montréal"}));
    };
    expectLists("with the indexes");
    // With the indexes dropped, the same expectations must hold on a budget that lacks them.
    db.exec(QStringLiteral("DROP INDEX \"Dépenses Commerce\""));
    db.exec(QStringLiteral("DROP INDEX \"Dépenses Ville\""));
    expectLists("without them");
}

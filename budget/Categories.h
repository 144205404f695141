#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace budget {

// The five most recently used stores or cities of a category, the newest first.
using RecentSlots = std::array<std::optional<QString>, 5>;

// One row of "Type de dépenses".
struct CategoryRow {
    QString name;
    std::optional<QString> lastMode; // "Dernier mode"
    RecentSlots stores;              // Commerce1 .. Commerce5
    RecentSlots cities;              // Ville1 .. Ville5
    std::optional<Money> warningAmount;  // MontAveMois
    std::optional<Money> exceededAmount; // MontMaxMois
    std::optional<QString> warningMessage;  // MessAveMois
    std::optional<QString> exceededMessage; // MessMaxMois
};

// The category names, in the order the table gives them.
QStringList categoryNames(const Database& db);

// The category's row (names compare without regard to letter case).
std::optional<CategoryRow> findCategory(const Database& db, const QString& name);

// Adds a category with only its name; every other field takes its default.
// Throws DbError, with a constraint code when the name exists already.
void addCategory(const Database& db, const QString& name);

// Deletes the category's row only; its expenses keep the name.
void deleteCategory(const Database& db, const QString& name);

// Writes the category's recent stores and cities and its last payment mode.
void updateCategoryRecentUse(const Database& db, const QString& name, const RecentSlots& stores,
                             const RecentSlots& cities, const QString& lastMode);

} // namespace budget

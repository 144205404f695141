#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace budget {

// Name of the collation declared on the name fields of new budgets: letter
// case is ignored, accented letters included.
inline constexpr const char* NameCollation = "BUDGORA_NOCASE";

struct TableLayout {
    QString name;
    QStringList fields; // in stored order
    QStringList numberFields; // those holding whole numbers (amounts, years); the others hold text
};

// The six tables of a budget, in creation order, with their fields in order.
const std::vector<TableLayout>& budgetTables();

// The statements that build a new budget's schema, in order.
QStringList schemaStatements();

} // namespace budget

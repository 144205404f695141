#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace testing_support {

// Adds `count` expenses with long descriptions to the budget at `path`, in
// one transaction, so that the expenses table spans many pages.
void addManyExpenses(const QString& path, int count);

// The leaf pages of a table's tree, from the first row's to the last row's.
std::vector<int> leafPagesOf(const QString& path, const QString& table);

// The page that holds the root of a table's tree.
int rootPageOf(const QString& path, const QString& table);

// Overwrites page `page` (1 is the first) of the file with garbage, without
// touching the file's header.
void damagePage(const QString& path, int page);

// Overwrites every page of the budget's tables and indexes with garbage (its
// schema stays readable) and counts the file as changed, so that a
// connection that has it open reads the pages afresh: the next statement of
// that connection that reads a table fails as damaged.
void damageEveryTable(const QString& path);

// Makes the index of the expenses on their dates disagree with the table
// (some amounts changed behind the index's back) while every page stays
// well formed: quick_check passes, the full integrity check does not.
void desynchroniseIndex(const QString& path);
// The same for the index `index`, `change` (SQL) run on its table behind its back.
void desynchroniseIndex(const QString& path, const QString& index, const QString& change);

QByteArray fileBytes(const QString& path);

} // namespace testing_support

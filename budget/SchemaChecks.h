#pragma once

#include <QString>

namespace budget {

// The first CHECK condition of `createTable` (the CREATE TABLE statement of
// the budget table `table`, as a file holds it) that is not one the program
// makes on that table, in the file's own spelling; empty when every
// condition is one of the program's. Conditions compare by meaning, not by
// text: letter case of keywords and names, quoting of names, spacing,
// comments, parentheses around a condition and how conditions are grouped
// (one CHECK of "a AND b", or CHECK(a) and CHECK(b)) make no difference, and
// a table may lack any of the program's checks.
QString foreignCheck(const QString& table, const QString& createTable);

} // namespace budget

#pragma once

#include <QStringView>

struct sqlite3;

namespace budget {

// Name of the SQL function that tells whether a text contains another,
// letter case ignored: budgora_contains(text, part) is 1 or 0, and 0 when
// the text is Null.
inline constexpr const char* ContainsFunction = "budgora_contains";

// Whether `text` contains `part` (Unicode case folding, accented letters
// included); every text contains the empty one.
bool containsIgnoringCase(QStringView text, QStringView part);

// Registers the name collation and the contains function on a connection;
// both are deterministic and may only be used by the program's own
// statements, never from a stored schema.
int registerTextFunctions(sqlite3* handle);

} // namespace budget

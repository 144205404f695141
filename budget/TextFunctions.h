#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

struct sqlite3;

namespace budget {

// Name of the SQL function that tells whether a text contains another,
// letter case ignored: budgora_contains(text, part) is 1 or 0, and 0 when
// the text is Null.
inline constexpr const char* ContainsFunction = "budgora_contains";

// Name of the SQL function that gives a text's reading key:
// budgora_reading_key(text) is a blob, Null for Null, whose byte order is
// the order of readingKey() below.
inline constexpr const char* ReadingKeyFunction = "budgora_reading_key";

// Whether `text` contains `part` (Unicode case folding, accented letters
// included); every text contains the empty one.
bool containsIgnoringCase(QStringView text, QStringView part);

// A key whose byte order is the order in which a person reads texts: the
// letters first, letter case and accents aside ("apple, Banana, cherry,
// éclair, Éclat, Zebra"); then, among texts of the same letters, the
// unaccented before the accented; then the lower case before the upper.
// Other characters keep the order of their code points.
QByteArray readingKey(QStringView text);

// Sorts names in reading order (a stable sort).
void sortForReading(QStringList& names);
// Where `name` goes in names sorted in reading order: after those that read
// the same.
qsizetype readingPosition(const QStringList& names, const QString& name);

// Registers the name collation and the contains function on a connection;
// both are deterministic and may only be used by the program's own
// statements, never from a stored schema.
int registerTextFunctions(sqlite3* handle);

} // namespace budget

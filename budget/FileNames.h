#pragma once

#include <QString>

namespace budget {

// The path of a file the program keeps beside the file `target`, named
// ".NAME" + `suffix`; when that name is longer than the directory allows, a
// shorter one, the same for every program: ".budgora-HASH" + `suffix`,
// HASH standing for NAME.
QString besideFile(const QString& target, const QString& suffix);

// Refuses, with OpenRefusal naming the reason, a budget path that the
// database engine cannot work with: a path longer than the engine opens, or
// a file name so long that the journal the engine writes beside it (NAME-
// journal) cannot be named.
void requireWorkableLength(const QString& path);

} // namespace budget

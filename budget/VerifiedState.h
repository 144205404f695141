#pragma once

#include "budget/FileFormat.h"

#include <QString>
#include <QStringList>

namespace budget {

// A budget's own record of the state in which this program last verified
// and left it: the change counter of the file's header (bytes 24 to 27,
// which every commit of any SQLite connection moves on), the file's size,
// its modification time, its device and inode. A budget found exactly so
// at opening was changed by nothing since, and needs no integrity check;
// one that differs in anything (another tool's commit, an edit in place, a
// copy or a file put back) gets the full check.
//
// The record is written after the program's last commit of a session,
// once the budget's connection is closed, and only when no other
// connection committed into the file since it was verified
// (Database::changedSinceVerified). Its own commit moves the counter by
// one, so the record holds the counter that commit gives; the file's
// modification time is then set to the recorded one.

// The statements of the format step that adds the record's table.
QStringList verifiedStateStatements();

// True when the budget at `path` holds its record and is exactly in the
// recorded state. Reads on a read-only connection of its own; a file of a
// version that `format` does not know, without the record, or that cannot
// be read answers false.
bool isAsLastVerified(const QString& path, const BudgetFormat& format = BudgetFormat::current());

// Records the budget at `path`, a file this program verified and whose
// connections are closed, as it is now: nothing is written when it is
// already so. Returns whether the file then matches its record; a file
// that cannot take the record (read-only, of an older or unknown version,
// locked by another program) is left as it was and answers false.
bool recordVerifiedState(const QString& path, const BudgetFormat& format = BudgetFormat::current());

} // namespace budget

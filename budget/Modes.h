#pragma once

#include "budget/Sqlite.h"

#include <QString>
#include <QStringList>

namespace budget {

// The payment-mode names, in the order the table gives them.
QStringList modeNames(const Database& db);

// Whether a payment mode of that name exists (letter case ignored).
bool modeExists(const Database& db, const QString& name);

// Adds a payment mode. Throws DbError, with a constraint code when the name
// exists already.
void addMode(const Database& db, const QString& name);

// Deletes the payment mode's row only; expenses keep the name.
void deleteMode(const Database& db, const QString& name);

} // namespace budget

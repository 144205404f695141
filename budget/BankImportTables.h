#pragma once

#include <QStringList>

namespace budget {

// The statements of the format step that adds the tables of bank-statement
// imports: the lines already imported (account, bank id, fingerprint and the
// row each one became), the CSV presets, the payee rules learned from the
// person's choices, and the payment mode of each account.
QStringList bankImportTableStatements();

} // namespace budget

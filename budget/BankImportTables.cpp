/*
 * Lists the statements that create the four bank-import tables and the index on the imported
 * lines, in an order that runs as given because the index comes after the table it needs.
 */
#include "budget/BankImportTables.h"

namespace budget {

QStringList bankImportTableStatements()
{
    // Amounts are stored as integers, and kind accepts only 'expense' or 'income'. The index
    // serves lookups by date, then by amount. Each preset's header must be unique, and there is at
    // most one rule per payee and one mode per account.
    return {
        QStringLiteral("CREATE TABLE budgora_bank_lines (\n"
                       "  account TEXT NOT NULL,\n"
                       "  bank_id TEXT NOT NULL,\n"
                       "  fingerprint TEXT NOT NULL,\n"
                       "  date TEXT NOT NULL,\n"
                       "  amount INTEGER NOT NULL,\n"
                       "  kind TEXT NOT NULL CHECK(kind IN ('expense', 'income')),\n"
                       "  category TEXT,\n"
                       "  mode TEXT,\n"
                       "  description TEXT,\n"
                       "  store TEXT\n"
                       ")"),
        QStringLiteral("CREATE INDEX budgora_bank_lines_date ON budgora_bank_lines(date, amount)"),
        QStringLiteral("CREATE TABLE budgora_bank_presets (\n"
                       "  name TEXT NOT NULL PRIMARY KEY,\n"
                       "  header TEXT NOT NULL UNIQUE,\n"
                       "  columns TEXT NOT NULL\n"
                       ")"),
        QStringLiteral("CREATE TABLE budgora_bank_rules (\n"
                       "  payee TEXT NOT NULL PRIMARY KEY,\n"
                       "  category TEXT NOT NULL,\n"
                       "  store TEXT\n"
                       ")"),
        QStringLiteral("CREATE TABLE budgora_bank_accounts (\n"
                       "  account TEXT NOT NULL PRIMARY KEY,\n"
                       "  mode TEXT NOT NULL\n"
                       ")"),
    };
}

} // namespace budget

#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"
#include "transfers/BankStatement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace transfers {

// What the import proposes for one statement line.
enum class LineClass {
    New,             // ticked
    AlreadyImported, // an earlier import wrote it, and its row is still there
    PossibleMatch,   // an expense entered by hand with the same amount within 3 days; unticked
    ErasedEarlier,   // an earlier import wrote it, and its row was erased since; unticked
};

// An expense already in the budget that a line may be.
struct MatchedExpense {
    QDate date;
    budget::Money amount;
    QString category;
    QString mode;
    QString description;
    QString store;
};

struct ClassifiedLine {
    StatementLine line;
    LineClass lineClass = LineClass::New;
    QString fingerprint;
    std::optional<MatchedExpense> match;
    // Proposed from the rules learned from earlier imports; empty when none.
    QString proposedCategory;
    QString proposedStore;

    bool isExpense() const { return line.amount < budget::Money(); }
};

// The content fingerprint of a line: its account, date, amount, payee and
// memo (letter case and spacing of the texts aside).
QString lineFingerprint(const StatementLine& line);

// Classifies every line of a statement against what the budget holds. A
// line and an earlier import's record are the same when they have the same
// account and bank id with the same date and amount, or, for lines without
// a bank id, the same fingerprint. Identical lines are counted: k lines of
// the file against j records leave k - j lines to import.
QList<ClassifiedLine> classifyLines(const budget::Database& db, const QList<StatementLine>& lines);

// One row the person ticked, as it is to be written.
struct ImportRow {
    ClassifiedLine line;
    QString category;    // expenses: the category
    QString store;       // expenses: the store; income: the source
    QString description; // both
};

struct ImportChoices {
    QList<ImportRow> rows;
    QString mode;    // the payment mode of this import's expenses
    QString account; // the account the mode is remembered for
};

struct ImportCounts {
    int expenses = 0;
    int incomes = 0;
};

// Writes the rows (debits as expenses, credits as income), records each
// line as imported, learns the payee rules and the account's payment mode.
// Call inside a transaction: the command makes it one. Throws DbError.
ImportCounts writeImportRows(budget::Database& db, const ImportChoices& choices);

// The payment mode last used for an account; empty when none.
QString rememberedMode(const budget::Database& db, const QString& account);

// CSV presets: a named column mapping, picked again by its header.
struct CsvPreset {
    QString name;
    CsvColumns columns;
};
QString presetHeaderKey(const QStringList& header);
std::optional<CsvPreset> presetForHeader(const budget::Database& db, const QStringList& header);
// Saves (or replaces) the preset of that name and of that header.
void savePreset(const budget::Database& db, const QString& name, const QStringList& header, const CsvColumns& columns);

// The texts the program writes for a line: a store or source from the payee
// (at most 50 characters) and a description from the memo (at most 255).
QString storeOfPayee(const QString& payee);
QString descriptionOfMemo(const QString& memo, const QString& payee);

} // namespace transfers

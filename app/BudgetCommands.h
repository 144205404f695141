#pragma once

#include "platform/Session.h"
#include "budget/Totals.h"
#include "budget/VerifiedBudgets.h"

#include <QChar>
#include <QDate>
#include <QString>

namespace app {

// Makes the budget at `path` the current one: locks it against other
// Budgoras (budget::BudgetInUse when one has it; the session's lock tells
// when no lock could be made), opens it, reads the field flags from the
// options file, sets the follow-up's months and gives the current month
// its follow-up rows. A read-only budget opens without them; a writable budget that cannot take
// them (a full disk) is refused with budget::OpenRefusal, which says why.
// Opening the current budget again keeps its lock. The session changes
// only when every step succeeded; a failure throws (budget::DbError or
// OptionsError) and leaves the previous budget wholly current.
// Every check of opening (budget::openBudget, with the record of
// verifiedBudgets()) runs before anything is written: a budget found
// damaged opens read-only and marked damaged, without follow-up rows; one
// too large to check at once (session.checkAtOpeningUpTo) opens read-only,
// being checked, and gets them once transfers::BudgetWatch has checked it.
// The previous budget, closed as verified, is remembered so (rememberVerified).
// Returns what the person is to be told (a journal moved aside), or empty.
QString openBudgetSession(platform::Session& session, const QString& path);

// The record of the budgets this program verified and closed cleanly, in
// the application directory.
budget::VerifiedBudgets verifiedBudgets();
// The budget the session is about to close, as its next opening is to
// know it: its file when it is still as verified (neither damaged, nor
// still being checked, nor committed into by another connection since it
// was verified: its next opening then checks it in full), and whether the
// file's own record can be written (it is writable).
struct ClosingBudget {
    QString file;
    bool recordInFile = false;
};
ClosingBudget closingBudget(const platform::Session& session);
// Remembers the budget, just closed, as verified: in verifiedBudgets(),
// and in the file's own record (budget::recordVerifiedState) when it can.
void rememberVerified(const ClosingBudget& closed);

// True when `path` names the file of the budget that is open now.
bool isCurrentBudgetFile(const platform::Session& session, const QString& path);

// Creates a new budget at `path` (budget::writeNewBudget) and makes it
// current (openBudgetSession).
// Refused when `path` is the open budget's file or a budget open in another
// Budgora; the options file's field flags are checked before an existing
// file is replaced. Throws
// budget::DbError or OptionsError; the previous budget then stays current.
void createBudgetSession(platform::Session& session, const QString& path);

// The status line: yearly and monthly expenses and income.
QString statusLineText(const budget::StatusTotals& totals, QDate today, QChar decimalSeparator);

} // namespace app

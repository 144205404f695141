#pragma once

#include <QFlags>
#include <QObject>

namespace budget {

// What a committed command changed in a budget, in the terms its views follow.
enum class Change : unsigned {
    Expenses = 0x01,    // rows of "Dépenses" (added, erased, rewritten)
    Names = 0x02,       // the categories and payment modes themselves: rows of "Mode" and "Type de dépenses", their names
    Planning = 0x04,    // the planned amounts and messages of the categories
    Snapshots = 0x08,   // the monthly planning snapshots ("Suivi")
    Income = 0x10,      // rows of "Revenus"
    WholeBudget = 0x20, // another budget file took the place of the open one
};
Q_DECLARE_FLAGS(Changes, Change)
Q_DECLARE_OPERATORS_FOR_FLAGS(Changes)

// Announces what each command changed in one open budget, once it is
// committed: one `changed` per committed transaction (or per statement that
// writes outside one), nothing for a command that was rolled back. The store
// finds what a statement writes by itself, so no writer announces anything.
//
// Views connect to `changed` and bring themselves up to date. A view is
// reached while the command that committed is still on the stack: it reads
// the budget freely, but must not throw (it reports its own failures).
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed(budget::Changes changes);
};

} // namespace budget

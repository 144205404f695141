#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The sample budget Default.bgd that comes with the program. In the build
// tree it sits beside the program file; an installed program keeps it with
// its data (PREFIX/share/budgora), where a person cannot write, so the
// wizard offers a copy of it in the application directory.

// The directories where the installed sample may be, first match wins: the
// data directory beside the program's own (PREFIX/bin → PREFIX/share/budgora),
// then budgora/ under each XDG data directory.
QStringList sampleBudgetDirectories();

// The sample to offer: Default.bgd of `applicationDirectory` when there is
// one (the build tree, or a copy made earlier, with the person's changes),
// else the first Default.bgd of `installedDirectories`; empty when there is
// none.
QString findSampleBudget(const QString& applicationDirectory, const QStringList& installedDirectories);

// The sample as a budget the person may open and change: the one of the
// application directory, else a copy of the installed one made there, owner
// writable. Empty when there is no sample or the copy cannot be made.
QString provideSampleBudget(const QString& applicationDirectory, const QStringList& installedDirectories);

} // namespace app

#pragma once

#include <QString>

class QWidget;

namespace app {

class MDIForm1;

// The start-up work: the decimal separator, the options file, and the
// budget to open. `budgetFile`, when given (the program's argument), becomes
// the budget's path and is left for openCommandLineBudget once the main
// window shows; otherwise the last budget named in the options file is
// reopened, silently when it fails.
void StartUp(MDIForm1& main, const QString& budgetFile = {});

// Opens the program's argument as the open command does, once the main
// window shows, so that a failure is told over it.
void openCommandLineBudget(MDIForm1& main, const QString& budgetFile);

// For the start-up benchmark: ends the program, without the exit sequence,
// once the splash has gone and the first events after it are handled; with
// `untilIdle`, only once the budget's check behind the window has ended too.
void quitWhenReady(const QWidget& splash, const MDIForm1& main, bool untilIdle);

} // namespace app

#pragma once

#include <QString>

namespace app {

class MDIForm1;

// The start-up work: the decimal separator, the options file, and the
// budget to open. `budgetFile`, when given (the program's argument), is
// opened as the open command does; otherwise the last budget named in the
// options file is reopened, silently when it fails.
void StartUp(MDIForm1& main, const QString& budgetFile = {});

} // namespace app

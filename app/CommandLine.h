#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the program's command line asks for.
struct CommandLine {
    enum class Action {
        Run,     // start the program, on `budgetFile` when one is named
        Help,    // print `output` and end with status 0
        Version, // print `output` and end with status 0
        Error,   // print `output` (one line) on the error stream, status 2
    };
    Action action = Action::Run;
    QString budgetFile;
    QString output;
    int exitStatus = 0;
};

// The program's name and version, as `--version` prints them.
QString versionLine();
// The one line that says under what licence the program is given.
QString licenceNotice();

// Reads the program's arguments, the program's own name first:
// `budgora [--help] [--version] [FILE.bgd]`. Reads no file and starts
// nothing, so that it runs before any window exists.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace app

#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace robustness {

// Writes one line on the standard output at once.
using Report = std::function<void(const QByteArray&)>;

// robustness_child app [--today YYYY-MM-DD] [--file-size-limit BYTES] STEP...
// builds the program's main window offscreen with every subsystem, the day
// fixed and the dialogs scripted, and runs the steps in turn:
//   open PATH        the File menu's open command on PATH; "opened" or "not opened"
//   save             an expense of 12.50 saved from the entry window
//   dateformat       another date format chosen in the entry window (the options are written)
//   compact          the exit compaction of the open budget; "compacted" or "not compacted"
//   quit             the File menu's quit command; "quit"
//   writable PATH    "writable PATH" when this process may write PATH, "not writable PATH"
//                    when it may only read it, "unreadable PATH" when not even that
// Each step is announced ("step NAME") and followed by the messages it
// showed ("dialog TITLE: TEXT", line breaks written \n); the run starts
// with "uid N" and ends with "end".
int runApp(int argc, char** argv, const QStringList& arguments, const Report& report);

} // namespace robustness

#pragma once

#include <QDate>
#include <QString>
#include <QUrl>

class QWidget;

namespace platform {

class UserDialogs;

// Opens a document or an address with the desktop's default program.
class Shell {
public:
    virtual ~Shell() = default;
    // False when nothing opens it: no launcher, or the launcher says that it
    // found no program or that the program failed to start. A program that
    // fails after a few seconds is not seen here.
    virtual bool open(const QUrl& target) = 0;
};

// Opens a file the program has just written with the desktop's default
// program; when nothing opens it, says so, naming the file, and offers to
// show the folder that holds it.
void openWrittenFile(QWidget* owner, const QString& path);

// Shows the program's help document at a topic, and closes it.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showTopic(int contextNumber) = 0;
    virtual void close() = 0;
};

// Today's date; the one source of it in the program.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

UserDialogs& dialogs();
Shell& shell();
HelpViewer& help();
Clock& clock();
inline QDate today() { return clock().today(); }

// Replace a service (tests, or the main window for help); nullptr restores
// the default one. The caller keeps ownership.
void install(UserDialogs* replacement);
void install(Shell* replacement);
void install(HelpViewer* replacement);
void install(Clock* replacement);

// The directory of Options.ini, the reports and the temporary files:
// $BUDGORA_HOME, else the program's directory when writable, else the
// per-user data directory.
QString applicationDirectory();

// Hands the memory that a large piece of work (a report) has freed back to
// the system, which the C library would otherwise keep for later use.
void returnFreedMemory();

// Shows the busy cursor for its lifetime.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace platform

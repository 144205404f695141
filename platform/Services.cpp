/*
 * Holds the process-wide services (dialogs, shell, help, clock), each in a slot that returns the
 * installed replacement or a built-in default, and helpers built on them. openWrittenFile asks the
 * shell to open a file, then offers the folder. applicationDirectory picks and creates the
 * program's directory. BusyCursor shows the wait cursor for its lifetime.
 */
#include "platform/Services.h"

#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// How long the desktop's launcher is given to say whether it opened a file.
constexpr int LauncherAnswerMs = 3000;

// Opens through the desktop's launcher (xdg-open), whose exit status says
// whether a program took the file: Qt's own launch starts it and never looks
// at its answer. Without the launcher, Qt's launch is all there is.
class DesktopShell final : public Shell {
public:
    bool open(const QUrl& target) override
    {
        const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (launcher.isEmpty())
            return QDesktopServices::openUrl(target);
        // A child of the application: a launcher still running when open() returns is deleted when
        // it finishes or with the application.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(launcher);
        process->setArguments({target.isLocalFile() ? target.toLocalFile() : target.toString()});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // The wait cursor shows while the launcher starts and for up to 3 s while it answers.
        const BusyCursor busy;
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        if (process->waitForFinished(LauncherAnswerMs)) {
            // A crash or a non-zero exit counts as not opened.
            const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
            delete process;
            return opened;
        }
        // Still running: it runs the program it started, which took the file.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
};

class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void close() override {}
};

class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

template <typename Service, typename Default>
struct Slot {
    Default fallback;
    Service* current = nullptr;
    Service& get() { return current ? *current : fallback; }
};

Slot<UserDialogs, QtUserDialogs> dialogSlot;
Slot<Shell, DesktopShell> shellSlot;
Slot<HelpViewer, NoHelp> helpSlot;
Slot<Clock, SystemClock> clockSlot;

} // namespace

UserDialogs& dialogs() { return dialogSlot.get(); }
Shell& shell() { return shellSlot.get(); }
HelpViewer& help() { return helpSlot.get(); }
Clock& clock() { return clockSlot.get(); }

void install(UserDialogs* replacement) { dialogSlot.current = replacement; }
void install(Shell* replacement) { shellSlot.current = replacement; }
void install(HelpViewer* replacement) { helpSlot.current = replacement; }
void install(Clock* replacement) { clockSlot.current = replacement; }

QString applicationDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("BUDGORA_HOME");
    if (!fromEnvironment.isEmpty()) {
        const QString directory = QDir(fromEnvironment).absolutePath();
        // Made when missing, so the directory exists for the caller.
        QDir().mkpath(directory);
        return directory;
    }
    const QString programDirectory = QCoreApplication::applicationDirPath();
    // The program's own directory serves only when it can be written; otherwise the application
    // data location is created and used.
    if (!programDirectory.isEmpty() && QFileInfo(programDirectory).isWritable())
        return programDirectory;
    const QString dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDirectory);
    return dataDirectory;
}

void openWrittenFile(QWidget* owner, const QString& path)
{
    // When the file cannot be opened, a yes to the question opens its folder, and a failure there
    // gets a last message.
    if (shell().open(QUrl::fromLocalFile(path)))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!dialogs().askYesNo(owner, QStringLiteral("Information"),
                            QStringLiteral("No program could open %1.\nDo you want to see the folder that holds it?")
                                .arg(QDir::toNativeSeparators(path))))
        return;
    if (!shell().open(QUrl::fromLocalFile(folder)))
        dialogs().information(owner, QStringLiteral("Information"),
                              QStringLiteral("No program could show the folder %1 either.")
                                  .arg(QDir::toNativeSeparators(folder)));
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // On glibc, hands free heap memory back to the system; elsewhere nothing is done.
    malloc_trim(0);
#endif
}

// Override cursors stack, so each BusyCursor restores the one it set, and nested ones unwind in
// order.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

} // namespace platform

#include "app/Artwork.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/Intro.h"
#include "app/MDIForm1.h"
#include "app/StartUp.h"
#include "app/Subsystems.h"
#include "platform/Session.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    // The command line is read before any window system is reached, so that
    // --help, --version and a mistake are answered without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const app::CommandLine commandLine = app::parseCommandLine(arguments);
    switch (commandLine.action) {
    case app::CommandLine::Action::Help:
    case app::CommandLine::Action::Version:
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        return commandLine.exitStatus;
    case app::CommandLine::Action::Error:
        std::fputs(commandLine.output.toLocal8Bit().constData(), stderr);
        return commandLine.exitStatus;
    case app::CommandLine::Action::Run:
        break;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("budgora: no graphical display found (DISPLAY is not set). Start it from a desktop session, "
                   "or set QT_QPA_PLATFORM=offscreen.\n",
                   stderr);
        return 1;
    }

    // Qt is given the program's name only: every argument was read above,
    // and a budget's name must not be taken for one of Qt's own options.
    int qtArgc = 1;
    std::optional<app::DisplayCheck> displayCheck(std::in_place);
    QApplication application(qtArgc, argv);
    displayCheck.reset();
    QApplication::setOrganizationName(QStringLiteral("Budgora"));
    QApplication::setApplicationName(QStringLiteral("Budgora"));
    QApplication::setApplicationVersion(QStringLiteral(BUDGORA_VERSION));
    // Ties the windows to the desktop entry (and its icon) on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.example.budgora"));
    QApplication::setWindowIcon(app::programIcon());

    platform::Session session;
    app::MDIForm1 mainWindow(session);
    app::installSubsystems(mainWindow, session);
    app::Intro intro(mainWindow);
    intro.Load(commandLine.budgetFile);
    intro.start();
    if (qEnvironmentVariableIsSet("BUDGORA_BENCH_QUIT_WHEN_READY"))
        app::quitWhenReady(intro, mainWindow,
                           qEnvironmentVariable("BUDGORA_BENCH_QUIT_WHEN_READY") == QLatin1String("idle"));
    return QApplication::exec();
}

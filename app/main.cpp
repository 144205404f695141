#include "app/Artwork.h"
#include "app/DisplayCheck.h"
#include "app/Intro.h"
#include "app/MDIForm1.h"
#include "app/StartUp.h"
#include "app/Subsystems.h"
#include "budget/Session.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("budgora: no graphical display found (DISPLAY is not set). Start it from a desktop session, "
                   "or set QT_QPA_PLATFORM=offscreen.\n",
                   stderr);
        return 1;
    }

    std::optional<app::DisplayCheck> displayCheck(std::in_place);
    QApplication application(argc, argv);
    displayCheck.reset();
    QApplication::setOrganizationName(QStringLiteral("Budgora"));
    QApplication::setApplicationName(QStringLiteral("Budgora"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setWindowIcon(app::programIcon());

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 2) {
        std::fputs("usage: budgora [FILE.bgd]\n", stderr);
        return 2;
    }

    budget::Session session;
    app::MDIForm1 mainWindow(session);
    app::installSubsystems(mainWindow, session);
    app::Intro intro(mainWindow);
    intro.Load(arguments.value(1));
    intro.start();
    if (qEnvironmentVariableIsSet("BUDGORA_BENCH_QUIT_WHEN_READY"))
        app::quitWhenReady(intro);
    return QApplication::exec();
}

#include "app/Artwork.h"
#include "app/Intro.h"
#include "app/MDIForm1.h"
#include "app/Subsystems.h"
#include "budget/Session.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("budgora: no graphical display found (DISPLAY is not set). Start it from a desktop session, "
                   "or set QT_QPA_PLATFORM=offscreen.\n",
                   stderr);
        return 1;
    }

    QApplication application(argc, argv);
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
    return QApplication::exec();
}

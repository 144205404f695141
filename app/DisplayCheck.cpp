/*
 * For the lifetime of a DisplayCheck, installs a Qt message handler that stores each non-fatal
 * message in a heap list. On a fatal message it prints one explanation, naming the window system
 * or DISPLAY, and ends the process with status 1. The destructor restores the handler found at
 * construction, then replays the stored messages in the order they came.
 */
#include "app/DisplayCheck.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
};

// File-level state that the free handler reads: set by the constructor, cleared by the destructor.
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage>* held = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtFatalMsg) {
        held->append({type, text});
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        std::fprintf(stderr, "budgora: the window system \"%s\" cannot be started.\n", platform.constData());
    else
        std::fprintf(stderr,
                     "budgora: the display \"%s\" cannot be reached; start Budgora from a desktop session or "
                     "check DISPLAY.\n",
                     display.constData());
    std::fflush(stderr);
    // _Exit ends the process at once: the abort that would follow Qt's fatal message never comes,
    // and no atexit handlers or static destructors run.
    std::_Exit(1);
}

} // namespace

DisplayCheck::DisplayCheck()
{
    held = new QList<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayCheck::~DisplayCheck()
{
    qInstallMessageHandler(previousHandler);
    // The handler was restored first, so the replayed messages reach it and not holdMessage; the
    // list is copied and freed before the replay.
    const QList<HeldMessage> messages = *held;
    delete held;
    held = nullptr;
    const QMessageLogContext context;
    for (const HeldMessage& message : messages)
        qt_message_output(message.type, context, message.text);
}

} // namespace app

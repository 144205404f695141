#include "platform/Services.h"

#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

class DesktopShell final : public Shell {
public:
    bool open(const QUrl& target) override { return QDesktopServices::openUrl(target); }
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
        QDir().mkpath(directory);
        return directory;
    }
    const QString programDirectory = QCoreApplication::applicationDirPath();
    if (!programDirectory.isEmpty() && QFileInfo(programDirectory).isWritable())
        return programDirectory;
    const QString dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDirectory);
    return dataDirectory;
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

} // namespace platform

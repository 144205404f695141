#pragma once

#include "app/MDIForm1.h"
#include "app/StartUp.h"
#include "app/Subsystems.h"
#include "budget/BudgetFile.h"
#include "platform/Session.h"
#include "budget/Sqlite.h"
#include "platform/Services.h"
#include "support/Fixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace app_testing {

// Records the addresses handed to the desktop; answers `accepts`.
class RecordingShell final : public platform::Shell {
public:
    RecordingShell() { platform::install(static_cast<platform::Shell*>(this)); }
    ~RecordingShell() override { platform::install(static_cast<platform::Shell*>(nullptr)); }
    bool open(const QUrl& target) override
    {
        opened.push_back(target);
        return opens;
    }
    std::vector<QUrl> opened;
    bool opens = true; // false: no program opens anything
};

// Everything a test of the application shell runs in: its own application
// directory and settings store, a fixed day, scripted dialogs and the
// session of the run.
class AppEnvironment {
public:
    AppEnvironment()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    }

    QString file(const QString& name) const { return appDir.file(name); }
    QString optionsPath() const { return appDir.file(QStringLiteral("Options.ini")); }

    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    QByteArray readFile(const QString& path) const
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // A new empty budget on disk, not opened.
    QString makeBudget(const QString& path) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        budget::createBudget(path);
        return path;
    }

    // The main window as the program builds it, every subsystem installed,
    // with the end of the program replaced by a counter.
    std::unique_ptr<app::MDIForm1> makeMainWindow()
    {
        auto main = std::make_unique<app::MDIForm1>(session);
        app::installSubsystems(*main, session);
        main->setQuitHandler([this] { ++quits; });
        return main;
    }

    testing_support::TempAppDir appDir;
    QTemporaryDir settingsDir;
    testing_support::FixedClock clock{QDate(2026, 3, 15)};
    testing_support::ScriptedDialogs dialogs;
    platform::Session session;
    int quits = 0;
};

// Runs the event loop until `done` holds or a generous deadline passes.
inline bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets closed windows be destroyed.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

inline bool menuVisible(const app::MDIForm1& main, const char* name)
{
    QAction* item = main.menuItem(QString::fromLatin1(name));
    return item && item->isVisible();
}

inline bool menuEnabled(const app::MDIForm1& main, const char* name)
{
    QAction* item = main.menuItem(QString::fromLatin1(name));
    return item && item->isEnabled();
}

// The start of `budgora FILE` without the splash.
inline void startOn(app::MDIForm1& main, const QString& budgetFile)
{
    app::StartUp(main, budgetFile);
    app::openCommandLineBudget(main, budgetFile);
}

inline void trigger(const app::MDIForm1& main, const char* name) { main.menuItem(QString::fromLatin1(name))->trigger(); }

// The budget at `path` opened through the File menu of a shown, active main
// window; nullptr when the window cannot be made active.
inline std::unique_ptr<app::MDIForm1> openThroughFileMenu(AppEnvironment& env, const QString& path)
{
    auto main = env.makeMainWindow();
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main.get()))
        return nullptr;
    env.dialogs.fileAnswers = {path};
    trigger(*main, "OuvrirBase");
    return main;
}

// A new budget `name` in the application directory holding what `rows` (SQL)
// writes, opened through the File menu of a shown, active main window.
inline std::unique_ptr<app::MDIForm1> openInMainWindow(AppEnvironment& env, const QString& name, const QString& rows)
{
    const QString path = env.makeBudget(env.file(name));
    budget::openBudget(path).exec(rows);
    return openThroughFileMenu(env, path);
}

} // namespace app_testing

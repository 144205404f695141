// The program file itself, started as a person's desktop starts it.
#include "AppFixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QDir>

#include <vector>

#include <gtest/gtest.h>

// BUDGORA_PROGRAM is the path of the built program.
TEST(Program, AnUnreachableDisplayEndsWithOneLineAndStatusOne)
{
    app_testing::AppEnvironment env;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the platform override and Wayland gone, the program has to try the X display named in
    // DISPLAY.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987")); // no server answers there
    // BUDGORA_HOME points at a temporary directory, so the run touches none of the real options.
    environment.insert(QStringLiteral("BUDGORA_HOME"), env.appDir.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BUDGORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    // Exactly one newline: the failure is reported as a single line, not followed by other
    // messages.
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("budgora: the display \":987\" cannot be reached"))) << error.toStdString();
}

// The command line is answered before the display is looked for: these end
// the same with or without one.
TEST(Program, AnswersTheCommandLineWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        int exitStatus;
        QString out;
        QString errorStart;
    };
    // Each case gives the arguments, the expected exit code, the exact standard output, and the
    // start of standard error, where an empty start means nothing may be written there.
    const std::vector<Case> cases = {
        {{QStringLiteral("--version")}, 0, QStringLiteral("Budgora 2.0\nThis program is free software under the GNU General Public License, version 3 or later.\n"), {}},
        {{QStringLiteral("--bogus")}, 2, {}, QStringLiteral("budgora: Unknown option 'bogus'.")},
        {{QStringLiteral("a.bgd"), QStringLiteral("b.bgd")}, 2, {}, QStringLiteral("budgora: one budget at a time")},
    };
    app_testing::AppEnvironment env;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every way of naming a display is removed, so any case that needed one would fail instead of
    // passing.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("BUDGORA_HOME"), env.appDir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(BUDGORA_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitStatus);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(out, c.out);
        if (c.errorStart.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
            // Even the error cases end with a single line on standard error.
            EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
        }
    }
    // An empty application directory shows that the command line was answered before any options
    // or other files were written.
    EXPECT_TRUE(QDir(env.appDir.path()).isEmpty()); // nothing was started
}

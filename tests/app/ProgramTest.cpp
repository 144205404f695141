// The program file itself, started as a person's desktop starts it.
#include "AppFixtures.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(Program, AnUnreachableDisplayEndsWithOneLineAndStatusOne)
{
    app_testing::AppEnvironment env;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987")); // no server answers there
    environment.insert(QStringLiteral("BUDGORA_HOME"), env.appDir.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BUDGORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("budgora: the display \":987\" cannot be reached"))) << error.toStdString();
}

/*
 * Supplies the crash tests with how many kills to make and at which random moments, and runs the
 * helper program as a child process. A Child starts its process in the constructor and hands out
 * trimmed standard-output lines one at a time. Its destructor calls kill, so a child still running
 * when an ASSERT returns early is always killed. kill acts only once, and whatever the child wrote
 * before dying is read back from the pipe.
 */
#include "tests/robustness/Child.h"

#include <QDeadlineTimer>

#include <grp.h>
#include <unistd.h>

namespace robustness {

int cycles()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("BUDGORA_ROBUSTNESS_CYCLES", &ok);
    // An unset, unparsable, zero or negative value all give 30.
    return ok && wanted > 0 ? wanted : 30;
}

Random::Random()
{
    bool ok = false;
    const unsigned given = unsigned(qEnvironmentVariableIntValue("BUDGORA_ROBUSTNESS_SEED", &ok));
    // The seed is kept so that seedText can print it; setting the variable to that value replays
    // the same moments.
    seed_ = ok ? given : std::random_device{}();
    engine_.seed(seed_);
}

// Both ends are included, so between(0, 2) returns 0, 1 or 2.
int Random::between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

QString Random::seedText() const { return QStringLiteral("BUDGORA_ROBUSTNESS_SEED=%1").arg(seed_); }

Child::Child(const QStringList& arguments, const ChildSetup& setup)
{
    process_.setProgram(setup.program.isEmpty() ? QStringLiteral(BUDGORA_ROBUSTNESS_CHILD) : setup.program);
    process_.setArguments(arguments);
    // Error output is kept out of the lines read here; failure() collects it separately.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    if (!setup.environment.isEmpty())
        process_.setProcessEnvironment(setup.environment);
    if (!setup.workingDirectory.isEmpty())
        process_.setWorkingDirectory(setup.workingDirectory);
    if (setup.user) {
        // Between fork and exec: only calls that are safe there.
        const auto id = *setup.user;
        process_.setChildProcessModifier([id] {
            // Supplementary groups are dropped and the group is changed before the user, because
            // after setuid the process could no longer change its group. The final getuid check
            // confirms the switch actually happened.
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0 || ::getuid() != id) {
                static const char message[] = "robustness_child: the user could not be switched\n";
                // Only write and _exit are used here, since nothing else is allowed between fork
                // and exec; the exit status is UserSwitchFailed (97).
                [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
                ::_exit(UserSwitchFailed);
            }
        });
    }
    process_.start();
    process_.waitForStarted();
}

Child::~Child() { kill(); }

std::optional<QByteArray> Child::readLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        if (process_.state() != QProcess::Running || deadline.hasExpired())
            return std::nullopt;
        // The wait is at least 1 ms, because an expired deadline gives 0 and a negative value
        // would mean waiting without limit.
        process_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    // trimmed removes the line end along with any surrounding spaces.
    return process_.readLine().trimmed();
}

std::vector<QByteArray> Child::kill()
{
    std::vector<QByteArray> lines;
    // A second call, including the one made by the destructor, does nothing and returns no lines.
    if (killed_)
        return lines;
    killed_ = true;
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30000);
    }
    // What it wrote before it died is still in the pipe.
    const QByteArray rest = process_.readAllStandardOutput();
    // Blank lines are dropped.
    for (const QByteArray& line : rest.split('\n'))
        if (!line.trimmed().isEmpty())
            lines.push_back(line.trimmed());
    return lines;
}

std::vector<QByteArray> Child::linesUntilExit(int timeoutMs, bool* endedWell)
{
    std::vector<QByteArray> lines;
    const QDeadlineTimer deadline(timeoutMs);
    // All calls to readLine share one deadline. The loop stops once the child has ended with no
    // complete line left, or once the time has run out.
    while (const std::optional<QByteArray> line = readLine(int(std::max<qint64>(deadline.remainingTime(), 1))))
        lines.push_back(*line);
    const bool ended = process_.state() == QProcess::NotRunning ||
                       process_.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)));
    // A last line without its end.
    const QByteArray rest = process_.readAllStandardOutput().trimmed();
    if (!rest.isEmpty())
        lines.push_back(rest);
    // endedWell may be null when the caller does not need it.
    if (endedWell)
        *endedWell = ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    return lines;
}

QString Child::failure()
{
    // Waiting up to a second lets the exit code and error output reach their final values.
    if (process_.state() == QProcess::Running)
        process_.waitForFinished(1000);
    return QStringLiteral("robustness_child: state %1, exit %2 (%3), errors: %4")
        .arg(int(process_.state()))
        .arg(process_.exitCode())
        .arg(process_.errorString(), QString::fromLocal8Bit(process_.readAllStandardError()));
}

} // namespace robustness

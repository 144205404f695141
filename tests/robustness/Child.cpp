#include "tests/robustness/Child.h"

#include <QDeadlineTimer>

namespace robustness {

int cycles()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("BUDGORA_ROBUSTNESS_CYCLES", &ok);
    return ok && wanted > 0 ? wanted : 30;
}

Random::Random()
{
    bool ok = false;
    const unsigned given = unsigned(qEnvironmentVariableIntValue("BUDGORA_ROBUSTNESS_SEED", &ok));
    seed_ = ok ? given : std::random_device{}();
    engine_.seed(seed_);
}

int Random::between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

QString Random::seedText() const { return QStringLiteral("BUDGORA_ROBUSTNESS_SEED=%1").arg(seed_); }

Child::Child(const QStringList& arguments)
{
    process_.setProgram(QStringLiteral(BUDGORA_ROBUSTNESS_CHILD));
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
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
        process_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return process_.readLine().trimmed();
}

std::vector<QByteArray> Child::kill()
{
    std::vector<QByteArray> lines;
    if (killed_)
        return lines;
    killed_ = true;
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30000);
    }
    // What it wrote before it died is still in the pipe.
    const QByteArray rest = process_.readAllStandardOutput();
    for (const QByteArray& line : rest.split('\n'))
        if (!line.trimmed().isEmpty())
            lines.push_back(line.trimmed());
    return lines;
}

QString Child::failure()
{
    if (process_.state() == QProcess::Running)
        process_.waitForFinished(1000);
    return QStringLiteral("robustness_child: state %1, exit %2, errors: %3")
        .arg(int(process_.state()))
        .arg(process_.exitCode())
        .arg(QString::fromLocal8Bit(process_.readAllStandardError()));
}

} // namespace robustness

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>
#include <vector>

namespace robustness {

// How many kills each crash test makes: $BUDGORA_ROBUSTNESS_CYCLES, else
// the short run's 30.
int cycles();

// The random moments of the kills. The seed is printed with each failure;
// $BUDGORA_ROBUSTNESS_SEED replays one.
class Random {
public:
    Random();
    int between(int low, int high); // both included
    QString seedText() const;

private:
    unsigned seed_;
    std::mt19937 engine_;
};

// How a child is started, when not as the test itself.
struct ChildSetup {
    QString program;                  // another copy of robustness_child; empty: the built one
    QProcessEnvironment environment;  // empty: the test's own
    QString workingDirectory;         // empty: the test's own
    std::optional<unsigned> user;     // user and group id to switch to before it starts (as root)
};

// The exit status of a child that could not take the user it was given.
inline constexpr int UserSwitchFailed = 97;

// The helper program robustness_child, started with `arguments`, its
// standard output read line by line. Killed (SIGKILL) when destroyed.
class Child {
public:
    explicit Child(const QStringList& arguments, const ChildSetup& setup = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // The next line it wrote, without its end; nothing when it wrote none
    // within `timeoutMs` or ended.
    std::optional<QByteArray> readLine(int timeoutMs = 30000);
    // Kills it with SIGKILL and returns the lines it wrote before dying
    // that were not read yet.
    std::vector<QByteArray> kill();
    // Every line it writes until it ends (or the time limit passes), and
    // whether it ended of itself with status 0.
    std::vector<QByteArray> linesUntilExit(int timeoutMs, bool* endedWell);
    // What it wrote on its error output and how it ended, for a failure message.
    QString failure();

private:
    QProcess process_;
    bool killed_ = false;
};

} // namespace robustness

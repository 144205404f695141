// The program's command line, read before any window exists.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

using Action = app::CommandLine::Action;

namespace {

// One row of the table. budgetFile is empty for every action other than Run. exitStatus is 2 for
// errors and 0 otherwise. An empty outputHas matches any output.
struct Case {
    std::vector<const char*> arguments; // after the program's name
    Action action;
    const char* budgetFile;
    int exitStatus;
    const char* outputHas; // a part of what is printed
};

// parseCommandLine takes the whole argument list, the program's path first, so each case is given
// one. UTF-8 decoding keeps names such as "Été 2026.bgd" intact.
QStringList withProgram(const std::vector<const char*>& arguments)
{
    QStringList all{QStringLiteral("/usr/bin/budgora")};
    for (const char* argument : arguments)
        all.append(QString::fromUtf8(argument));
    return all;
}

} // namespace

TEST(CommandLine, ReadsEachFormAsATableSays)
{
    const char* const VersionText =
        "Budgora 2.0\nThis program is free software under the GNU General Public License, version 3 or later.\n";
    // Notes on the rows: "--" ends the options, so "-odd.bgd" is read as a file. A version flag
    // wins over a file named before it, but an unknown option after it wins over the version. Help
    // wins over two files. An empty argument is an error.
    const std::vector<Case> cases = {
        {{}, Action::Run, "", 0, ""},
        {{"Family.bgd"}, Action::Run, "Family.bgd", 0, ""},
        {{"/home/ann/Été 2026.bgd"}, Action::Run, "/home/ann/Été 2026.bgd", 0, ""},
        {{"--", "-odd.bgd"}, Action::Run, "-odd.bgd", 0, ""},
        {{"--version"}, Action::Version, "", 0, VersionText},
        {{"-v"}, Action::Version, "", 0, VersionText},
        {{"Family.bgd", "--version"}, Action::Version, "", 0, VersionText},
        {{"--help"}, Action::Help, "", 0, "Usage: budgora [options] [FILE.bgd]"},
        {{"-h"}, Action::Help, "", 0, "--version"},
        {{"--help", "a.bgd", "b.bgd"}, Action::Help, "", 0, "--help"},
        {{"--help-all"}, Action::Error, "", 2, "'help-all'"},
        {{"--bogus"}, Action::Error, "", 2, "budgora: Unknown option 'bogus'."},
        {{"-x", "Family.bgd"}, Action::Error, "", 2, "'x'"},
        {{"--version", "--bogus"}, Action::Error, "", 2, "'bogus'"},
        {{"--version=3"}, Action::Error, "", 2, "budgora: "},
        {{"a.bgd", "b.bgd"}, Action::Error, "", 2, "budgora: one budget at a time: 2 files were named."},
        {{"a.bgd", "b.bgd", "c.bgd"}, Action::Error, "", 2, "3 files"},
        {{""}, Action::Error, "", 2, "empty"},
    };
    for (const Case& c : cases) {
        const QStringList arguments = withProgram(c.arguments);
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const app::CommandLine result = app::parseCommandLine(arguments);
        EXPECT_EQ(result.action, c.action);
        EXPECT_EQ(result.budgetFile, QString::fromUtf8(c.budgetFile));
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_TRUE(result.output.contains(QString::fromUtf8(c.outputHas))) << result.output.toStdString();
        // Error output must be exactly one line ending in a newline, with the program name first,
        // as in "budgora: Unknown option 'bogus'."
        if (c.action == Action::Error) { // one line, ended
            EXPECT_EQ(result.output.count(QLatin1Char('\n')), 1) << result.output.toStdString();
        }
        if (c.action == Action::Version) { // the version and the licence, each a line
            EXPECT_EQ(result.output.count(QLatin1Char('\n')), 2) << result.output.toStdString();
        }
        if (c.action == Action::Run) {
            EXPECT_TRUE(result.output.isEmpty());
        }
    }
}

#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace app {

namespace {

const QString ProgramName = QStringLiteral("budgora");

CommandLine failure(const QString& message)
{
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.output = ProgramName + QStringLiteral(": ") + message + QStringLiteral(" (see budgora --help)\n");
    result.exitStatus = 2;
    return result;
}

} // namespace

QString versionLine() { return QStringLiteral("Budgora " BUDGORA_VERSION); }

QString licenceNotice()
{
    return QStringLiteral("This program is free software under the GNU General Public License, version 3 or later.");
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Budgora, a personal budget manager."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Not addHelpOption(): its --help-all would promise Qt's own options,
    // which this program does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE.bgd"), QStringLiteral("The budget to open."),
                                 QStringLiteral("[FILE.bgd]"));

    // The program's name comes from the caller; the parser skips it.
    QStringList all = arguments;
    if (all.isEmpty())
        all.append(ProgramName);
    if (!parser.parse(all))
        return failure(parser.errorText());

    CommandLine result;
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // The parser names the program after the running application's
        // first argument (a placeholder when there is none yet): the usage
        // line gives the name a person types.
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        const qsizetype nameEnd = text.indexOf(QStringLiteral(" [options]"));
        if (text.startsWith(usage) && nameEnd > usage.size())
            text.replace(usage.size(), nameEnd - usage.size(), ProgramName);
        result.output = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.output = versionLine() + QLatin1Char('\n') + licenceNotice() + QLatin1Char('\n');
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return failure(QStringLiteral("one budget at a time: %1 files were named.").arg(files.size()));
    if (!files.isEmpty()) {
        if (files.first().isEmpty())
            return failure(QStringLiteral("the budget file's name is empty."));
        result.budgetFile = files.first();
    }
    return result;
}

} // namespace app

/*
 * Starts the helper program with the command "app" and keeps everything it writes on standard
 * output. The output is then split into named steps: a "step NAME" line opens a step, and every
 * following line belongs to it until the next step or "end". Queries on the result return one
 * step's outcome or the dialogs it showed. treeOf records a whole directory tree, which a test can
 * compare before and after a run.
 */
#include "tests/robustness/AppRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace robustness {

std::vector<QByteArray> AppRun::linesOf(const QString& name) const
{
    // When several steps share a name, the first one wins.
    for (const auto& [step, stepLines] : steps)
        if (step == name)
            return stepLines;
    return {};
}

QByteArray AppRun::outcomeOf(const QString& name) const
{
    for (const QByteArray& line : linesOf(name))
        if (!line.startsWith("dialog "))
            return line;
    return {};
}

QStringList AppRun::dialogsOf(const QString& name) const
{
    QStringList dialogs;
    for (const QByteArray& line : linesOf(name))
        if (line.startsWith("dialog "))
            dialogs << QString::fromUtf8(line.mid(7)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return dialogs;
}

AppRun runApp(const QStringList& arguments, const ChildSetup& setup)
{
    AppRun run;
    Child child(QStringList{QStringLiteral("app")} + arguments, setup);
    // The whole run may take two minutes (120000 ms) before reading gives up.
    run.lines = child.linesUntilExit(120000, &run.endedWell);
    run.failure = child.failure();
    for (const QByteArray& line : run.lines) {
        // Lines written before the first "step " line stay in `lines` but belong to no step, and
        // anything after "end" is ignored.
        if (line == "end")
            break;
        if (line.startsWith("step "))
            run.steps.emplace_back(QString::fromUtf8(line.mid(5)), std::vector<QByteArray>{});
        else if (!run.steps.empty())
            run.steps.back().second.push_back(line);
    }
    // A run counts as ended well only when the child exited with status 0 and its last line is
    // "end".
    run.endedWell = run.endedWell && !run.lines.empty() && run.lines.back() == "end";
    return run;
}

QMap<QString, QByteArray> treeOf(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString name = QDir(root).relativeFilePath(entry);
        if (it.fileInfo().isDir()) {
            // The trailing slash keeps a directory apart from a file of the same name; its value
            // stays empty.
            tree.insert(name + QLatin1Char('/'), QByteArray());
        } else {
            QFile file(entry);
            // A file that cannot be opened is recorded with a marker, so it still shows up in a
            // comparison.
            tree.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return tree;
}

} // namespace robustness

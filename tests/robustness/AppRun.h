#pragma once

#include "tests/robustness/Child.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace robustness {

// What the main window driven by robustness_child (command "app", see
// child/AppChild.h) said, step by step.
struct AppRun {
    bool endedWell = false; // ran every step and ended with status 0
    QString failure;        // how it ended, for a failure message
    std::vector<QByteArray> lines;
    std::vector<std::pair<QString, std::vector<QByteArray>>> steps; // each step's lines, in order

    // The lines of the first step named `name` (none when it did not run).
    std::vector<QByteArray> linesOf(const QString& name) const;
    // What that step answered: its first line that is no message; empty when none.
    QByteArray outcomeOf(const QString& name) const;
    // The messages that step showed, "TITLE: TEXT" with real line breaks.
    QStringList dialogsOf(const QString& name) const;
};

AppRun runApp(const QStringList& arguments, const ChildSetup& setup);

// Every file and directory under `root` (directories as "NAME/"), with the
// bytes of each file: what a run must leave as it was.
QMap<QString, QByteArray> treeOf(const QString& root);

} // namespace robustness

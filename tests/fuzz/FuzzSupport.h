#pragma once

// What the fuzz targets share: how a broken property is reported, and the
// directory their files are written in.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Reports a broken property and stops: libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* property, const QString& detail)
{
    std::fprintf(stderr, "\n==== Property broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

// Checks a property; `detail` (any QString expression) is built only when it fails.
#define FUZZ_REQUIRE(condition, detail)                                                                        \
    do {                                                                                                       \
        if (!(condition))                                                                                      \
            ::fuzz::fail(#condition, (detail));                                                                \
    } while (false)

// The run's own directory under the temporary directory ($TMPDIR), removed
// when the program ends normally (libFuzzer's time or run limit).
inline QString scratchDirectory()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/budgora-fuzz-XXXXXX"));
    if (!dir.isValid())
        fail("a scratch directory", dir.errorString());
    return dir.path();
}

// Writes `bytes` as the whole file at `path`.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("writing a file", path + QStringLiteral(": ") + file.errorString());
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("reading a file", path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// The files left in the scratch directory, for the check that a run leaves none.
inline QStringList scratchFiles()
{
    return QDir(scratchDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Text for a failure report: the characters, with their code points.
inline QString shown(const QString& text)
{
    QString codes;
    for (const QChar c : text)
        codes += QString::number(c.unicode(), 16) + QLatin1Char(' ');
    return QLatin1Char('"') + text + QStringLiteral("\" [") + codes.trimmed() + QLatin1Char(']');
}

} // namespace fuzz

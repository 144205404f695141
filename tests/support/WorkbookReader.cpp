/*
 * Runs the Python workbook reader on `path` and returns its JSON output as an object, or an object
 * with a single "error" member when the reader fails, times out or prints no JSON object.
 */
#include "WorkbookReader.h"

#include <QJsonDocument>
#include <QProcess>

namespace testing_support {

QJsonObject readWorkbook(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral(BUDGORA_PYTHON), {QStringLiteral(BUDGORA_WORKBOOK_READER), path});
    // Waits at most 60 seconds. On a timeout, crash or nonzero exit, the error text is the
    // reader's standard error followed by Qt's process error text.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return {{QStringLiteral("error"), QString::fromUtf8(reader.readAllStandardError())
                                              + reader.errorString()}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &error);
    if (!document.isObject())
        return {{QStringLiteral("error"), error.errorString()}};
    return document.object();
}

} // namespace testing_support

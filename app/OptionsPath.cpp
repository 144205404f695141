#include "app/Options.h"

#include "platform/Services.h"

#include <QDir>

namespace app {

// Kept apart from the reading and writing of the file, which need Qt Core alone.
QString optionsFilePath() { return QDir(platform::applicationDirectory()).filePath(QStringLiteral("Options.ini")); }

} // namespace app

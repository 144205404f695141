/*
 * Finds the directory for a security copy. removableDisk() returns the installed replacement or,
 * when none is installed, a default made on first use.
 */
#include "platform/RemovableDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace platform {

namespace {

bool isRemovableMountPoint(const QString& path)
{
    // The trailing slash keeps "/media" itself, or "/mediafoo", from matching.
    return path.startsWith(QLatin1String("/media/")) || path.startsWith(QLatin1String("/run/media/"));
}

RemovableDisk* installed = nullptr;

} // namespace

QString LinuxRemovableDisk::destination() const
{
    const QString fromEnvironment = qEnvironmentVariable("BUDGORA_BACKUP_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();

    QStringList candidates;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly() && isRemovableMountPoint(root) &&
            QFileInfo(root).isWritable())
            candidates << root;
    }
    // Sorting makes the choice stable across calls: "/media/..." sorts before "/run/media/...".
    std::sort(candidates.begin(), candidates.end());
    return candidates.isEmpty() ? QString() : candidates.front();
}

RemovableDisk& removableDisk()
{
    static LinuxRemovableDisk fallback;
    // After install(nullptr) the default serves again.
    return installed ? *installed : fallback;
}

void install(RemovableDisk* replacement) { installed = replacement; }

} // namespace platform

/*
 * Finds the sample budget file and, when it lies only in an installed data directory, copies it
 * into the application directory. sampleBudgetDirectories lists the installed places in search
 * order; findSampleBudget prefers an existing copy in the application directory;
 * provideSampleBudget calls it and makes the copy through a temporary name.
 */
#include "app/SampleBudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {

const QString SampleName = QStringLiteral("Default.bgd");

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

} // namespace

QStringList sampleBudgetDirectories()
{
    QStringList directories;
    const QString programDirectory = QCoreApplication::applicationDirPath();
    // The data path is the build-time macro string joined to the program directory; an empty
    // program directory adds nothing.
    if (!programDirectory.isEmpty())
        directories.append(QDir::cleanPath(programDirectory + QStringLiteral("/" BUDGORA_DATA_FROM_BIN)));
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        directories.append(QDir(data).filePath(QStringLiteral("budgora")));
    // The first occurrence is kept, so the search order holds.
    directories.removeDuplicates();
    return directories;
}

QString findSampleBudget(const QString& applicationDirectory, const QStringList& installedDirectories)
{
    const QString own = QDir(applicationDirectory).filePath(SampleName);
    // An empty directory would make a bare relative name, so it is not tried.
    if (!applicationDirectory.isEmpty() && isFile(own))
        return own;
    for (const QString& directory : installedDirectories) {
        const QString installed = QDir(directory).filePath(SampleName);
        if (isFile(installed))
            return installed;
    }
    return {};
}

QString provideSampleBudget(const QString& applicationDirectory, const QStringList& installedDirectories)
{
    const QString sample = findSampleBudget(applicationDirectory, installedDirectories);
    const QString own = QDir(applicationDirectory).filePath(SampleName);
    // A sample already in the application directory is used in place, and no sample gives empty.
    if (sample.isEmpty() || sample == own)
        return sample;
    // Copied under another name first, so that a failed copy leaves no
    // half budget under the sample's name.
    const QString partial = own + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover part file would make it fail.
    QFile::remove(partial);
    if (!QFile::copy(sample, partial)) {
        QFile::remove(partial);
        return {};
    }
    QFile copy(partial);
    // The copy keeps the source's permissions, which may deny writing, so the owner gets read and
    // write.
    copy.setPermissions(copy.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!copy.rename(own)) {
        QFile::remove(partial);
        return {};
    }
    return own;
}

} // namespace app

/*
 * Builds the paths of helper files kept beside a budget file and refuses budget paths too long for
 * the database engine or for their directory. besideFile and requireWorkableLength both ask
 * longestName for the directory's name limit, and longestName first walks up to the nearest
 * directory that exists.
 */
#include "budget/FileNames.h"

#include "budget/BudgetFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <climits>
#include <unistd.h>

namespace budget {

namespace {

// The longest file name, in bytes, the directory takes (the nearest
// existing directory's, when it is not made yet).
qsizetype longestName(const QString& directory)
{
    QString existing = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    // Climbs one parent at a time; at the root, absolutePath gives back the same path, which ends
    // the loop.
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    // pathconf returns -1 when the system sets no limit or cannot tell, and NAME_MAX then stands
    // in.
    const long limit = ::pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

} // namespace

QString besideFile(const QString& target, const QString& suffix)
{
    const QFileInfo info(target);
    const QDir directory(info.absolutePath());
    const QString plain = QLatin1Char('.') + info.fileName() + suffix;
    if (QFile::encodeName(plain).size() <= longestName(info.absolutePath()))
        return directory.filePath(plain);
    // The same target name always gives the same hash, so each call finds the same file; 32 hex
    // characters keep the fallback name short.
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha256);
    return directory.filePath(QStringLiteral(".budgora-") + QString::fromLatin1(hash.toHex().left(32)) + suffix);
}

void requireWorkableLength(const QString& path)
{
    const QString full = resolvedBudgetPath(path);
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const qsizetype longestPath = vfs ? vfs->mxPathname - 1 : 511;
    const qsizetype pathBytes = QFile::encodeName(full).size();
    if (pathBytes > longestPath)
        throw OpenRefusal(QStringLiteral("The path of the file is %1 bytes long, and the database engine opens paths "
                                         "of at most %2 bytes. Move the file to a folder with a shorter path, or "
                                         "give it a shorter name.")
                              .arg(pathBytes)
                              .arg(longestPath));
    const QFileInfo info(full);
    const qsizetype longest = longestName(info.absolutePath());
    // With a limit of 255 bytes, a 250-byte name fails here, because adding "-journal" makes it
    // 258.
    if (QFile::encodeName(info.fileName() + QStringLiteral("-journal")).size() > longest)
        throw OpenRefusal(QStringLiteral("The name of the file is too long: the journal the database engine writes "
                                         "beside it, named after it with \"-journal\" added, would be longer than "
                                         "the %1 bytes a file name may have there. Give the file a shorter name.")
                              .arg(longest));
}

} // namespace budget

/*
 * Writes a report by making a new file beside its place, writing there and renaming it over the
 * place on commit(). open() makes and opens the file, device() is written, commit() flushes, syncs
 * and renames; the first failure's text is kept for errorString(). The destructor removes a
 * written file that was not committed.
 */
#include "platform/ReportFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

QString newFileBeside(const QString& target)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Name: a dot, the target's file name, a dot and a random 32-bit number in base 36. Up to
        // 100 names are tried.
        const QString candidate = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL: a link or any other file at the name is never opened.
        const int file = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) {
            ::close(file);
            return candidate;
        }
        // Only a name already taken is retried; any other failure is thrown at once.
        if (errno != EEXIST)
            throw std::runtime_error(std::strerror(errno));
    }
    throw std::runtime_error("No temporary file can be made beside the report.");
}

bool renameOver(const QString& written, const QString& target)
{
    QFile file(written);
    if (file.open(QIODevice::ReadWrite)) {
        ::fsync(file.handle());
        file.close();
    }
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is saved across the removal, which can change it, for the caller's strerror.
        const int reason = errno;
        QFile::remove(written);
        errno = reason;
        return false;
    }
    return true;
}

ReportFile::ReportFile(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {}

ReportFile::~ReportFile()
{
    // An empty file name means committed, or never made.
    if (!file_.fileName().isEmpty()) {
        file_.close();
        QFile::remove(file_.fileName());
    }
}

bool ReportFile::open()
{
    try {
        file_.setFileName(newFileBeside(path_));
    } catch (const std::runtime_error& error) {
        error_ = QString::fromLocal8Bit(error.what());
        return false;
    }
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool ReportFile::commit()
{
    // commit() without a successful open() fails without touching the place.
    if (!file_.isOpen()) {
        error_ = QStringLiteral("The report %1 was not written.").arg(path_);
        return false;
    }
    const bool flushed = file_.flush() && file_.error() == QFileDevice::NoError;
    file_.close();
    if (!flushed) {
        error_ = file_.errorString();
        return false;
    }
    if (!renameOver(file_.fileName(), path_)) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        // renameOver has already removed the file, so the name is cleared and the destructor
        // removes nothing.
        file_.setFileName(QString());
        return false;
    }
    file_.setFileName(QString());
    return true;
}

} // namespace platform

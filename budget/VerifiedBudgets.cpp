/*
 * Keeps a small text record, newest entry first, of budget files and a fingerprint of each as it
 * was remembered. holds compares a file's fingerprint now with its entry, remember puts a fresh
 * entry on top, and forget removes one. Every call reads the whole record, and any change rewrites
 * it whole, so calls need no order and share nothing but the record file. Entries are keyed by
 * absolute path.
 */
#include "budget/VerifiedBudgets.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace budget {

namespace {

// Entries kept: the budgets a person opens in turn.
constexpr int KeptEntries = 32;

// The budget file's identity as one line of numbers; nothing when it
// cannot be read. The change counter moves at every commit, the times at
// every write or rename.
std::optional<QString> fingerprintOf(const QString& budgetPath)
{
    // Any failure to open, stat or read the header gives no fingerprint, so holds answers false
    // and remember keeps nothing.
    const std::optional<BudgetFileStatus> file = budgetFileStatus(budgetPath);
    if (!file)
        return std::nullopt;
    const struct stat& status = file->status;
    const quint32 counter = file->changeCounter;
    // Fields are separated by spaces, with seconds and nanoseconds joined by a dot, so a file
    // rewritten within the same second can still differ by its nanoseconds or its counter.
    return QStringLiteral("%1 %2 %3 %4.%5 %6.%7 %8")
        .arg(quint64(status.st_dev))
        .arg(quint64(status.st_ino))
        .arg(qint64(status.st_size))
        .arg(qint64(status.st_mtim.tv_sec))
        .arg(qint64(status.st_mtim.tv_nsec))
        .arg(qint64(status.st_ctim.tv_sec))
        .arg(qint64(status.st_ctim.tv_nsec))
        .arg(counter);
}

QString keyOf(const QString& budgetPath) { return QFileInfo(budgetPath).absoluteFilePath(); }

// The record's lines: "FINGERPRINT\tPATH".
QStringList readLines(const QString& recordFile)
{
    QFile file(recordFile);
    // A missing, unreadable or oversized record (over 64 KiB) reads as empty, which only loses
    // entries; the next remember then writes a record holding just its own entry.
    if (recordFile.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString pathOf(const QString& line) { return line.section(QLatin1Char('\t'), 1); }

void writeLines(const QString& recordFile, const QStringList& lines)
{
    QSaveFile file(recordFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    file.commit();
}

} // namespace

std::optional<BudgetFileStatus> budgetFileStatus(const QString& budgetPath)
{
    // O_NONBLOCK keeps open from waiting on a FIFO at that path; the S_ISREG test below then
    // rejects it.
    const int fd = ::open(QFile::encodeName(budgetPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    BudgetFileStatus file;
    unsigned char header[28] = {};
    const bool read = ::fstat(fd, &file.status) == 0 && S_ISREG(file.status.st_mode) &&
                      ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!read)
        return std::nullopt;
    // Big-endian 32-bit value from header bytes 24 to 27; a file shorter than 28 bytes was
    // rejected above.
    file.changeCounter = quint32(header[24]) << 24 | quint32(header[25]) << 16 | quint32(header[26]) << 8 | header[27];
    return file;
}

VerifiedBudgets::VerifiedBudgets(QString recordFile) : recordFile_(std::move(recordFile)) {}

bool VerifiedBudgets::holds(const QString& budgetPath) const
{
    if (recordFile_.isEmpty())
        return false;
    const std::optional<QString> now = fingerprintOf(budgetPath);
    if (!now)
        return false;
    const QString key = keyOf(budgetPath);
    for (const QString& line : readLines(recordFile_))
        if (pathOf(line) == key)
            return line.section(QLatin1Char('\t'), 0, 0) == *now;
    return false;
}

void VerifiedBudgets::remember(const QString& budgetPath) const
{
    if (recordFile_.isEmpty())
        return;
    const std::optional<QString> now = fingerprintOf(budgetPath);
    const QString key = keyOf(budgetPath);
    // Paths with a line break or a tab could not be read back: not kept.
    if (!now || key.contains(QLatin1Char('\n')) || key.contains(QLatin1Char('\t')))
        return;
    // The new entry goes first, with old entries following in order, up to KeptEntries in all:
    // with 32 other entries, the new one and the first 31 stay and the last is dropped.
    QStringList lines = {*now + QLatin1Char('\t') + key};
    for (const QString& line : readLines(recordFile_))
        if (pathOf(line) != key && lines.size() < KeptEntries)
            lines << line;
    writeLines(recordFile_, lines);
}

void VerifiedBudgets::forget(const QString& budgetPath) const
{
    if (recordFile_.isEmpty())
        return;
    const QString key = keyOf(budgetPath);
    const QStringList before = readLines(recordFile_);
    QStringList lines;
    for (const QString& line : before)
        if (pathOf(line) != key)
            lines << line;
    // The record is left untouched when the path had no entry.
    if (lines.size() != before.size())
        writeLines(recordFile_, lines);
}

} // namespace budget

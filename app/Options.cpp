/*
 * Reads and writes the INI options file. readOptionsFile is the single way in: it refuses links,
 * FIFOs, devices and oversized files and returns the bytes, or empty for a missing file.
 * ReadIniValue rereads and parses the file on every call; optionsFileProblem calls the same reader
 * only to obtain its error text; readColumnFlags combines ReadIniValue with parseTruthValue.
 * SaveOptions writes the whole text into a QSaveFile, checks the written size, and only then
 * commits it over the old file.
 */
#include "app/Options.h"

#include "budget/NameRules.h"

#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Only the end is trimmed: " " becomes "", and " a " becomes " a"; a default of " " therefore
// reads as empty.
QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// Mirrors how ReadIniValue reads back: lines are split on newlines and values trimmed, so such a
// path would not come back unchanged.
bool readsBackWhole(const QString& value) { return !budget::holdsControlCharacter(value) && value == value.trimmed(); }

// Spelled as parseTruthValue accepts, in any letter case.
QString truthText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// The caller must pass errno before any other call can change it.
QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

OptionsError notPlainFile(const QString& path)
{
    return OptionsError(QStringLiteral("The options file %1 is not a plain file (a link, a device, a pipe...); it is "
                                       "neither read nor written. Remove it, and the options are written again.")
                            .arg(path));
}

} // namespace

QByteArray readOptionsFile(const QString& path)
{
    // O_NONBLOCK keeps a FIFO's open from waiting for a writer; with O_NOFOLLOW, a link as the
    // last component fails with ELOOP.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not an error: the parse finds nothing and every default holds.
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            throw notPlainFile(path);
        throw OptionsError(QStringLiteral("The options file %1 cannot be read: %2").arg(path, systemError(errno)));
    }
    // Closes the descriptor on every return and throw below.
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened {};
    // fstat looks at the descriptor already opened, so the file checked is the one read; a
    // directory fails here too.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        throw notPlainFile(path);
    const auto tooLarge = [&] {
        return OptionsError(QStringLiteral("The options file %1 is larger than %2 KB; it is not used. Remove it, "
                                           "and the options are written again when the program quits.")
                                .arg(path, QString::number(MaxOptionsFileBytes / 1024)));
    };
    if (opened.st_size > MaxOptionsFileBytes)
        throw tooLarge();
    // A file that grows while it is read is cut at the limit all the same.
    QByteArray bytes(MaxOptionsFileBytes + 1, Qt::Uninitialized);
    qint64 length = 0;
    // Short reads continue until the buffer is full or read returns 0; EINTR retries.
    while (length < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + length, std::size_t(bytes.size() - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw OptionsError(QStringLiteral("The options file %1 cannot be read: %2").arg(path, systemError(errno)));
        if (got == 0)
            break;
        length += got;
    }
    if (length > MaxOptionsFileBytes)
        throw tooLarge();
    bytes.truncate(length);
    return bytes;
}

QString optionsFileProblem(const QString& path)
{
    // The bytes are discarded; only a thrown description matters.
    try {
        readOptionsFile(path);
    } catch (const OptionsError& error) {
        return error.description();
    }
    return {};
}

QString ReadIniValue(const QString& section, const QString& key, const QString& defaultValue, const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readOptionsFile(path);
    } catch (const OptionsError&) {
        // An unusable file reads like one without the key.
        return withoutTrailingBlanks(defaultValue);
    }
    // Splitting on '\n' alone leaves a CR at each line's end; trimmed removes it, so the CR LF
    // lines SaveOptions writes read back.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    bool inSection = false;
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // The name runs to the first ']', or to the end without one: "[ Fields ]" gives
            // "Fields" (close 9, mid(1, 8), trimmed).
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Every header resets the match, and a section repeated later is searched again.
            inSection = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Lines before the first header are never read.
        if (!inSection || line.startsWith(QLatin1Char(';')))
            continue;
        // The first '=' splits, so "LastFile=a=b" gives "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return withoutTrailingBlanks(defaultValue);
}

void SaveOptions(const platform::Session& s, const QString& path)
{
    const platform::ColumnFlags& c = s.columns;
    const QStringList lines = {
        QStringLiteral("[Files]"),
        // A path that would not read back whole is never written: one that
        // would break the line (opening and creating refuse such paths too),
        // or one with blanks at either end, which reading drops.
        // Nor is a budget found damaged, or not yet checked: it is not
        // opened again by itself.
        QStringLiteral("LastFile=") +
            (readsBackWhole(s.budgetPath) && !(s.hasBudget() && (s.db.isDamaged() || s.db.isBeingChecked()))
                 ? s.budgetPath
                 : QString()),
        QString(),
        QStringLiteral("[Date]"),
        QStringLiteral("DateType=") + s.dateFormat,
        QString(),
        QStringLiteral("[Fields]"),
        QStringLiteral("Categories=") + truthText(c.showCategory),
        QStringLiteral("Date=") + truthText(c.showDate),
        QStringLiteral("Amount=") + truthText(c.showAmount),
        QStringLiteral("Mode=") + truthText(c.showMode),
        QStringLiteral("Description=") + truthText(c.showDescription),
        QStringLiteral("Store=") + truthText(c.showStore),
        QStringLiteral("City=") + truthText(c.showCity),
        QString(),
    };
    // Each line, the final empty one included, ends in CR LF.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");

    // The new file replaces a plain file only: never one reached through a
    // link, nor a device or a pipe written into.
    struct stat found {};
    // lstat does not follow a link; a missing file passes, and a directory is left to the open
    // below.
    if (::lstat(QFile::encodeName(path).constData(), &found) == 0 && !S_ISREG(found.st_mode) &&
        !S_ISDIR(found.st_mode))
        throw notPlainFile(path);
    // QSaveFile writes into a separate file; the old options stay in place until commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OptionsError(QStringLiteral("The options file %1 cannot be written: %2").arg(path, file.errorString()));
    const QByteArray bytes = text.toUtf8();
    // A write cut short by a full disk can be counted as whole by the file
    // layer: the written length is checked on the file itself.
    struct stat written {};
    // Any failure in this chain, in order write, flush, fstat and size compare, counts as not
    // whole.
    const bool whole = file.write(bytes) == bytes.size() && file.flush() && ::fstat(file.handle(), &written) == 0 &&
                       written.st_size == bytes.size();
    if (!whole) {
        // Drops the unfinished file; the old options file is left untouched.
        file.cancelWriting();
        throw OptionsError(
            QStringLiteral("The options file %1 cannot be written whole (is the disk full?).").arg(path));
    }
    if (!file.commit())
        throw OptionsError(QStringLiteral("The options file %1 cannot be written: %2").arg(path, file.errorString()));
}

std::optional<bool> parseTruthValue(const QString& text)
{
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // The C locale first, so "0.5" reads the same everywhere; then the user's locale, where for
    // example "1,5" may be a number.
    double number = QLocale::c().toDouble(value, &isNumber);
    if (!isNumber)
        number = QLocale().toDouble(value, &isNumber);
    if (!isNumber)
        return std::nullopt;
    // For example "-1" gives true, "0" false, and "yes" nullopt above.
    return number != 0.0;
}

platform::ColumnFlags readColumnFlags(const QString& path)
{
    platform::ColumnFlags flags;
    // Each key writes into its own field; a field not set keeps what ColumnFlags starts with.
    const std::pair<const char*, bool*> keys[] = {
        {"Categories", &flags.showCategory}, {"Date", &flags.showDate},   {"Amount", &flags.showAmount},
        {"Mode", &flags.showMode},           {"Description", &flags.showDescription},
        {"Store", &flags.showStore},         {"City", &flags.showCity},
    };
    for (const auto& [key, flag] : keys) {
        // The default " " comes back empty, so a missing key is skipped; each key reads the file
        // again.
        const QString value =
            ReadIniValue(QStringLiteral("Fields"), QString::fromLatin1(key), QStringLiteral(" "), path);
        if (value.isEmpty())
            continue;
        // A value that cannot be read keeps the flag's default: a damaged
        // options file never stops a budget from opening.
        if (const std::optional<bool> truth = parseTruthValue(value))
            *flag = *truth;
    }
    return flags;
}

} // namespace app

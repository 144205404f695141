#pragma once

#include "platform/Session.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace app {

// A failure to read or write the options file, with a description for the user.
class OptionsError : public std::runtime_error {
public:
    explicit OptionsError(const QString& description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

// Options.ini in the application directory.
QString optionsFilePath();

// The largest options file read; the program writes a few hundred bytes.
inline constexpr qint64 MaxOptionsFileBytes = 64 * 1024;

// The bytes of the options file at `path`, opened without waiting and
// without following a link (a FIFO or a device at that name blocks
// nothing); a missing file reads as empty.
// Throws OptionsError when it is not a plain file, is larger than
// MaxOptionsFileBytes, or cannot be read.
QByteArray readOptionsFile(const QString& path);

// Why the options file at `path` is not used, for the user; empty when it
// can be read or is missing.
QString optionsFileProblem(const QString& path = optionsFilePath());

// The value stored for `key` in `[section]` of the INI file at `path`: the
// text after the '=' of the key's line, without surrounding blanks. Section
// and key names match regardless of letter case; the first matching line
// wins. When the file, the section or the key is missing, or the file cannot
// be read (readOptionsFile), `defaultValue`
// with its trailing blanks removed. Values are returned whole.
QString ReadIniValue(const QString& section, const QString& key, const QString& defaultValue, const QString& path);

// Rewrites the options file whole from the session: the last budget, the
// date format and the seven field flags, lines ending in CR LF. The file is
// replaced only once the new one is completely written; anything else than
// a plain file at that name (a link, a FIFO) is refused. Throws OptionsError.
void SaveOptions(const platform::Session& s, const QString& path = optionsFilePath());

// "True" or "False" in any letter case, or a number (0 is false, any other
// number true); nullopt for any other text.
std::optional<bool> parseTruthValue(const QString& text);

// The field flags of section [Fields]: a missing or empty key, or a value
// that is not a truth value, leaves the flag true.
platform::ColumnFlags readColumnFlags(const QString& path = optionsFilePath());

} // namespace app

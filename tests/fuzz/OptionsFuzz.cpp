// The reading of the options file (Options.ini): the input is the file's
// text. What the program reads from it is saved again and must read back
// the same, and so must the input's first line taken as a budget path.

#include "FuzzSupport.h"

#include "app/Options.h"
#include "budget/Dates.h"
#include "platform/Session.h"

#include <cstddef>
#include <cstdint>

namespace {

QString readValue(const char* section, const char* key, const QString& path)
{
    return app::ReadIniValue(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral(" "), path);
}

bool holdsControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString describe(const platform::ColumnFlags& f)
{
    return QStringLiteral("%1%2%3%4%5%6%7")
        .arg(f.showCategory)
        .arg(f.showDate)
        .arg(f.showAmount)
        .arg(f.showMode)
        .arg(f.showDescription)
        .arg(f.showStore)
        .arg(f.showCity);
}

bool operator==(const platform::ColumnFlags& a, const platform::ColumnFlags& b)
{
    return describe(a) == describe(b);
}

// A value as the reader gives it: whole on its line, no blanks around it.
void checkValue(const QString& value, const QByteArray& file)
{
    FUZZ_REQUIRE(!value.contains(QLatin1Char('\n')) && value == value.trimmed(),
                 fuzz::shown(value) + QStringLiteral(" read from ") + fuzz::shown(QString::fromUtf8(file)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString optionsPath = fuzz::scratchDirectory() + QStringLiteral("/Options.ini");
    const QString savedPath = fuzz::scratchDirectory() + QStringLiteral("/Saved.ini");
    fuzz::writeFile(optionsPath, input);

    // What the start and the opening of a budget read.
    const QString lastFile = readValue("Files", "LastFile", optionsPath);
    const QString dateType = readValue("Date", "DateType", optionsPath);
    const platform::ColumnFlags columns = app::readColumnFlags(optionsPath);
    checkValue(lastFile, input);
    checkValue(dateType, input);

    // Saved and read again, it reads the same.
    platform::Session s;
    s.budgetPath = lastFile;
    s.dateFormat = budget::DateTypes().contains(dateType) ? dateType : budget::DefaultDateFormat;
    s.columns = columns;
    app::SaveOptions(s, savedPath);
    const QString expectedFile = holdsControlCharacter(lastFile) ? QString() : lastFile;
    FUZZ_REQUIRE(readValue("Files", "LastFile", savedPath) == expectedFile,
                 fuzz::shown(lastFile) + QStringLiteral(" saved, read ")
                     + fuzz::shown(readValue("Files", "LastFile", savedPath)));
    FUZZ_REQUIRE(readValue("Date", "DateType", savedPath) == s.dateFormat, s.dateFormat);
    FUZZ_REQUIRE(app::readColumnFlags(savedPath) == columns,
                 describe(columns) + QStringLiteral(" saved, read ") + describe(app::readColumnFlags(savedPath)));

    // Any budget path is saved so that it reads back as itself, or not at
    // all (the next start then opens no budget rather than another file).
    s.budgetPath = QString::fromUtf8(input.left(input.indexOf('\n')));
    app::SaveOptions(s, savedPath);
    const QString readPath = readValue("Files", "LastFile", savedPath);
    FUZZ_REQUIRE(readPath == s.budgetPath || readPath.isEmpty(),
                 fuzz::shown(s.budgetPath) + QStringLiteral(" saved, read ") + fuzz::shown(readPath));

    QFile::remove(optionsPath);
    QFile::remove(savedPath);
    FUZZ_REQUIRE(fuzz::scratchFiles().isEmpty(), fuzz::scratchFiles().join(QLatin1Char(' ')));
    return 0;
}

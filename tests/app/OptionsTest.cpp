/*
 * Tests the options file: how ReadIniValue looks values up, the exact text SaveOptions writes, how
 * truth values and the [Fields] column flags are parsed, and how an options file that is not a
 * small plain file is refused. Each test builds an AppEnvironment whose temporary application
 * directory holds the options file at optionsPath(). readColumnFlags and the one-argument
 * SaveOptions find that file without being given a path. Data goes one way: bytes are written with
 * writeFile or SaveOptions, then read back through ReadIniValue, readColumnFlags or readFile. The
 * last test also runs StartUp and the recorded dialogs to see the start go on with the defaults.
 */
#include "AppFixtures.h"

#include "app/Options.h"
#include "budget/Dates.h"

#include <QDir>

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

using app::OptionsError;
using app::ReadIniValue;
using app_testing::AppEnvironment;

namespace {

// Mixes CRLF and LF-only lines, a comment line, a section name with blanks inside and around its
// brackets, a key of another case with blanks around "=", a repeated key and an empty value. The
// LastFile under [Other] shows that a key only counts inside its own section.
const QByteArray SampleIni = "; written by hand\r\n"
                             "[Other]\r\n"
                             "LastFile=not this one\r\n"
                             "  [ files ]  \r\n"
                             "lastfile =  /home/me/My Budget.bgd  \r\n"
                             "LastFile=/second/is/ignored.bgd\r\n"
                             "Empty=\r\n"
                             "[Date]\n"
                             "DateType=D MMMM, YYYY\n";

} // namespace

TEST(ReadIniValue, FindsValuesAndFallsBackToTheDefault)
{
    AppEnvironment env;
    const QString path = env.optionsPath();
    env.writeFile(path, SampleIni);

    // The default differs per case so that the result shows whether the key was found: "x" for a
    // present but empty key must come back as "", not "x".
    struct Case {
        const char* section;
        const char* key;
        const char* defaultValue;
        const char* expected;
    };
    const Case cases[] = {
        {"Files", "LastFile", " ", "/home/me/My Budget.bgd"}, // case, blanks, first line wins
        {"FILES", "LASTFILE", " ", "/home/me/My Budget.bgd"},
        {"Date", "DateType", " ", "D MMMM, YYYY"},             // LF-only lines read as well
        {"Files", "Empty", "x", ""},                           // present but empty
        {"Files", "Missing", " ", ""},                         // default loses its trailing blanks
        {"Missing", "LastFile", "fallback  ", "fallback"},
    };
    // Streaming section and key names the failing case, since the loop shares one line of source.
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                               QString::fromLatin1(c.defaultValue), path),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;

    // A missing file and an empty file both give the default, and a default of two blanks comes
    // back as "" once its trailing blanks go.
    EXPECT_EQ(ReadIniValue("Files", "LastFile", "  ", env.file("absent.ini")), "");
    env.writeFile(env.file("empty.ini"), "");
    EXPECT_EQ(ReadIniValue("Files", "LastFile", "  ", env.file("empty.ini")), "");
}

TEST(ReadIniValue, ReadsLongValuesWhole)
{
    AppEnvironment env;
    // 14 + 150 + 6 gives a 170-character path, long enough to show that the value is not cut
    // short.
    const QString longPath = QStringLiteral("/home/someone/") + QString(150, QLatin1Char('d')) + QStringLiteral("/b.bgd");
    env.writeFile(env.optionsPath(), "[Files]\r\nLastFile=" + longPath.toUtf8() + "\r\n");
    EXPECT_EQ(ReadIniValue("Files", "LastFile", " ", env.optionsPath()), longPath);
}

// The fifteen lines are three sections of header, keys and one blank line each: 3 + 3 + 9 = 15,
// with CRLF endings and True/False for the seven [Fields] flags.
TEST(SaveOptions, WritesTheFifteenLinesAndReadsBack)
{
    AppEnvironment env;
    platform::Session& s = env.session;
    // The É and the blank check that the path is written as UTF-8, untouched; the expected text is
    // compared after toUtf8.
    s.budgetPath = QStringLiteral("/data/Été budget.bgd");
    s.dateFormat = QStringLiteral("MMMM D, YYYY");
    s.columns.showDate = false;
    s.columns.showCity = false;

    app::SaveOptions(env.session);

    EXPECT_EQ(env.readFile(env.optionsPath()), QStringLiteral("[Files]\r\n"
                                                              "LastFile=/data/Été budget.bgd\r\n"
                                                              "\r\n"
                                                              "[Date]\r\n"
                                                              "DateType=MMMM D, YYYY\r\n"
                                                              "\r\n"
                                                              "[Fields]\r\n"
                                                              "Categories=True\r\n"
                                                              "Date=False\r\n"
                                                              "Amount=True\r\n"
                                                              "Mode=True\r\n"
                                                              "Description=True\r\n"
                                                              "Store=True\r\n"
                                                              "City=False\r\n"
                                                              "\r\n")
                                                   .toUtf8());
    EXPECT_EQ(ReadIniValue("Files", "LastFile", " ", env.optionsPath()), s.budgetPath);
    // readColumnFlags reads back what SaveOptions wrote: the Categories key drives showCategory,
    // and Date and City were saved False.
    const platform::ColumnFlags flags = app::readColumnFlags();
    EXPECT_TRUE(flags.showCategory);
    EXPECT_FALSE(flags.showDate);
    EXPECT_FALSE(flags.showCity);
}

TEST(SaveOptions, ReportsAFileThatCannotBeWritten)
{
    AppEnvironment env;
    // A directory named Options.ini makes the file impossible to open for writing, whoever runs
    // the test.
    ASSERT_TRUE(QDir(env.appDir.path()).mkdir(QStringLiteral("Options.ini"))); // a directory in its place
    try {
        app::SaveOptions(env.session);
        FAIL() << "no failure reported";
    } catch (const OptionsError& error) {
        // The description must name the path it failed on, so that the person told can find it.
        EXPECT_TRUE(error.description().contains(env.optionsPath())) << error.description().toStdString();
    }
    // The two-argument overload writes to the given path; a missing parent directory is not
    // created there and the call throws.
    EXPECT_THROW(app::SaveOptions(env.session, env.file("no such directory/Options.ini")), OptionsError);
}

TEST(Options, TruthValues)
{
    // Parsing ignores case, reads numbers with 0 as false and any other value as true, and trims
    // blanks ("0" padded is false). Other words, "" and a word that merely starts with True give
    // nullopt.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true}, {"FALSE", false}, {"tRuE", true}, {"0", false}, {"-1", true}, {"2.5", true},
        {" 0 ", false}, {"yes", std::nullopt}, {"", std::nullopt}, {"Truely", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(app::parseTruthValue(QString::fromLatin1(text)), expected) << text;
}

TEST(Options, ColumnFlagsFromTheFieldsSection)
{
    AppEnvironment env;
    // With no options file every column is shown.
    EXPECT_TRUE(app::readColumnFlags().showStore); // no file: all shown

    // Store=maybe sits outside [Fields] and is ignored. Lower-case "false" and "0" hide their
    // columns. The empty City keeps its default, and the absent Categories stays shown.
    env.writeFile(env.optionsPath(), "[Unknown]\r\nStore=maybe\r\n[Fields]\r\nStore=false\r\nMode=0\r\nCity=\r\n");
    const platform::ColumnFlags flags = app::readColumnFlags();
    EXPECT_FALSE(flags.showStore);
    EXPECT_FALSE(flags.showMode);
    EXPECT_TRUE(flags.showCity);
    EXPECT_TRUE(flags.showCategory);

    // A value that cannot be read keeps the default, never stops anything.
    env.writeFile(env.optionsPath(), "[Fields]\r\nAmount=yes\r\nCity=False\r\n");
    // "yes" parses to nullopt, so Amount keeps its default of shown while City, readable, is
    // hidden.
    EXPECT_TRUE(app::readColumnFlags().showAmount);
    EXPECT_FALSE(app::readColumnFlags().showCity);
}

// A path the options file cannot give back whole is not remembered: the
// next start then opens no budget rather than another file.
TEST(SaveOptions, NeverWritesAPathThatWouldNotReadBackWhole)
{
    AppEnvironment env;
    platform::Session s;
    // Each path either holds a line break that would start a new key line, or starts or ends with
    // a blank or a no-break space that the reader's trimming would drop. None of them could be
    // read back as written.
    for (const QString& path : {env.file("line\nLastFile=elsewhere.bgd"), env.file("Budget.bgd "),
                                QStringLiteral(" ") + env.file("Budget.bgd"), env.file("Budget.bgd\u00a0")}) {
        // The session is a fresh one, yet the file still lands at env.optionsPath(): where the
        // options go does not come from the session.
        s.budgetPath = path;
        app::SaveOptions(s);
        EXPECT_TRUE(env.readFile(env.optionsPath()).startsWith("[Files]\r\nLastFile=\r\n\r\n[Date]"))
            << path.toStdString();
        // The empty LastFile reads as "", because the default " " loses its blank.
        EXPECT_EQ(app::ReadIniValue("Files", "LastFile", " ", env.optionsPath()), "") << path.toStdString();
    }
}

TEST(Options, AnApplicationDirectoryNamedButMissingIsMade)
{
    AppEnvironment env;
    const QString named = env.file(QStringLiteral("new/home"));
    // BUDGORA_HOME names the application directory. "new/home" does not exist yet, so saving has
    // to make both levels.
    qputenv("BUDGORA_HOME", named.toLocal8Bit());
    app::SaveOptions(env.session);
    EXPECT_TRUE(QFileInfo::exists(named + QStringLiteral("/Options.ini")));
    // Puts BUDGORA_HOME back to the environment's own directory so that later calls in this
    // process do not use new/home.
    qputenv("BUDGORA_HOME", env.appDir.path().toLocal8Bit());
}

// Something else than a small plain file at the options' name is not read:
// it is answered at once, the defaults hold and the person is told why.
TEST(Options, AnOptionsFileThatIsNotASmallPlainFileIsNotRead)
{
    // A readable DateType is kept at the front of the oversized file, so that any refusal comes
    // from the size alone and not from the content.
    const QByteArray section = "[Date]\r\nDateType=DD-MM-YYYY\r\n";
    const struct {
        const char* kind;
        std::function<void(const QString&)> make;
        const char* problem;
    } cases[] = {
        {"fifo", [](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); },
         "not a plain file"},
        {"directory", [](const QString& at) { ASSERT_TRUE(QDir().mkdir(at)); }, "not a plain file"},
        {"link to /dev/zero", [](const QString& at) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), at)); },
         "not a plain file"},
        {"too large",
         [&](const QString& at) {
             QFile out(at);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             // The file holds section.size() bytes more than MaxOptionsFileBytes, so it is over
             // the limit by the length of the section.
             out.write(section + QByteArray(app::MaxOptionsFileBytes, ';'));
         },
         "larger than 64 KB"},
    };
    // Each case gets its own AppEnvironment, so nothing made for one kind is left for the next.
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.kind);
        AppEnvironment env;
        hostile.make(env.optionsPath());
        EXPECT_TRUE(app::optionsFileProblem(env.optionsPath()).contains(QLatin1String(hostile.problem)))
            << app::optionsFileProblem(env.optionsPath()).toStdString();
        // The whole file is refused, so even a key that could be read gives the default.
        EXPECT_EQ(ReadIniValue("Date", "DateType", "none", env.optionsPath()), "none");
        EXPECT_THROW(app::readOptionsFile(env.optionsPath()), OptionsError);

        // The start goes on with the defaults and says once why the file is not used.
        auto main = env.makeMainWindow();
        // An empty path argument means no budget is named on the command line, so only the options
        // are in play.
        app::StartUp(*main, QString());
        EXPECT_EQ(env.session.dateFormat, budget::DefaultDateFormat);
        main->show();
        // The window is shown first and then the test polls, since the message is recorded only
        // once the event loop has run.
        ASSERT_TRUE(app_testing::waitFor([&] { return !env.dialogs.shown.empty(); }));
        // Exactly one dialog: the refusal is told once, not once for each value read.
        ASSERT_EQ(env.dialogs.shown.size(), 1u);
        EXPECT_TRUE(env.dialogs.shown[0].text.contains(env.optionsPath())) << env.dialogs.shown[0].text.toStdString();

        // Saving never writes through a link nor into a pipe: refused, the thing left as it was.
        struct stat before {};
        // lstat looks at the link or pipe itself rather than at what it points to, so the test
        // sees whether that entry was replaced.
        ASSERT_EQ(::lstat(QFile::encodeName(env.optionsPath()).constData(), &before), 0);
        // Only the link and the pipe are checked here. The directory case behaves like the one in
        // ReportsAFileThatCannotBeWritten, and the too-large file is a plain file that saving may
        // replace.
        if (S_ISLNK(before.st_mode) || S_ISFIFO(before.st_mode)) {
            EXPECT_THROW(app::SaveOptions(env.session, env.optionsPath()), OptionsError);
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(env.optionsPath()).constData(), &after), 0);
            // The same inode and mode show that the entry was neither replaced by a new file nor
            // opened through.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }

    // Up to the limit, the file is read as ever; a missing one is no problem.
    AppEnvironment env;
    // section.size() + (MaxOptionsFileBytes - section.size()) is exactly the limit, so the limit
    // itself is still accepted.
    env.writeFile(env.optionsPath(), section + QByteArray(app::MaxOptionsFileBytes - section.size(), ';'));
    EXPECT_EQ(app::optionsFileProblem(env.optionsPath()), QString());
    EXPECT_EQ(ReadIniValue("Date", "DateType", "none", env.optionsPath()), "DD-MM-YYYY");
    QFile::remove(env.optionsPath());
    EXPECT_EQ(app::optionsFileProblem(env.optionsPath()), QString());
}

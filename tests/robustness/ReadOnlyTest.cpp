// A budget and an application directory that the program may not write:
// the program runs as a user without rights to them (as root, the child
// drops to the user "nobody"; root itself writes whatever the permissions
// say) and must say what it cannot do, and change nothing.
#include "budget/BudgetFile.h"
#include "budget/Planning.h"
#include "support/DamagedBudget.h"
#include "tests/robustness/AppRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace budget;
using robustness::AppRun;

namespace {

constexpr unsigned Nobody = 65534;

// A temporary place holding a budget, an application directory, a settings
// store and a home, none of which the child may write.
class ReadOnlyPlace {
public:
    // What the child may not write: everything but its program and its runtime directory.
    static constexpr const char* Checked[] = {"app", "budgets", "config", "home"};

    ReadOnlyPlace()
    {
        ::chmod(QFile::encodeName(base.path()).constData(), 0755); // the child must get through
        for (const char* name : {"app", "budgets", "config", "home", "bin", "runtime"})
            QDir(base.path()).mkdir(QString::fromLatin1(name));
        if (asRoot()) {
            // The runtime directory must be the user's own; it is no part of what is checked.
            const QByteArray runtime = QFile::encodeName(path("runtime"));
            [[maybe_unused]] const int owned = ::chown(runtime.constData(), Nobody, Nobody);
            ::chmod(runtime.constData(), 0700);
        }
    }
    ~ReadOnlyPlace() { setWritable(true); }
    ReadOnlyPlace(const ReadOnlyPlace&) = delete;
    ReadOnlyPlace& operator=(const ReadOnlyPlace&) = delete;

    static bool asRoot() { return ::geteuid() == 0; }
    QString path(const QString& name) const { return base.filePath(name); }

    // Files 0444 and directories 0555 in the places checked; true undoes it.
    void setWritable(bool writable)
    {
        for (const char* name : Checked) {
            const QDir place(path(QString::fromLatin1(name)));
            for (const QString& file : place.entryList(QDir::Files | QDir::Hidden))
                ::chmod(QFile::encodeName(place.filePath(file)).constData(), writable ? 0644 : 0444);
            ::chmod(QFile::encodeName(place.path()).constData(), writable ? 0755 : 0555);
        }
    }

    // Every file and directory of the places checked, with the bytes of each file.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> tree;
        for (const char* name : Checked)
            for (const auto& [entry, bytes] : robustness::treeOf(path(QString::fromLatin1(name))).asKeyValueRange())
                tree.insert(QString::fromLatin1(name) + '/' + entry, bytes);
        return tree;
    }

    // What the child is started with: as root, a copy of the helper program
    // that the user can reach, and that user.
    robustness::ChildSetup setup()
    {
        robustness::ChildSetup setup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("BUDGORA_HOME"), path("app"));
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("home/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("home/.cache"));
        setup.environment = environment;
        setup.workingDirectory = path("home");
        if (asRoot()) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
            setup.environment = environment;
            const QString program = path("bin/robustness_child");
            if (!QFile::exists(program) &&
                ::link(BUDGORA_ROBUSTNESS_CHILD, QFile::encodeName(program).constData()) != 0)
                QFile::copy(QStringLiteral(BUDGORA_ROBUSTNESS_CHILD), program);
            ::chmod(QFile::encodeName(program).constData(), 0755);
            setup.program = program;
            setup.user = Nobody;
        }
        return setup;
    }

    QTemporaryDir base;
};

// A budget with a category, a mode, expenses (half of them deleted, so that
// compaction has work) and the follow-up rows of March 2026.
void writeBudget(const QString& file)
{
    createBudget(file).close();
    testing_support::addManyExpenses(file, 300);
    Database db = openBudget(file);
    db.exec(QStringLiteral("INSERT INTO Mode VALUES ('Cash')"));
    db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')"));
    db.exec(QStringLiteral("DELETE FROM \"Dépenses\" WHERE rowid % 2 = 0"));
    EnsureMonthFollowUp(db, QStringLiteral("MARCH"), 2026);
}

// The child ran as a user without rights, or the test says why it cannot.
void requireNoRights(const AppRun& run, const QStringList& probed)
{
    if (!run.endedWell && run.failure.contains(QStringLiteral("exit %1").arg(robustness::UserSwitchFailed)))
        FAIL() << "No user without rights could be had: the child could not switch to user and group "
               << Nobody << ". " << run.failure.toStdString();
    ASSERT_TRUE(run.endedWell) << run.failure.toStdString();
    ASSERT_FALSE(run.lines.empty());
    ASSERT_NE(run.lines.front(), "uid 0") << "the child runs as root, which writes whatever the permissions say";
    for (const QByteArray& line : run.lines) {
        ASSERT_FALSE(line.startsWith("writable "))
            << "The child can still write " << line.mid(9).constData()
            << ": no user without rights to the test's files could be had.";
        ASSERT_FALSE(line.startsWith("unreadable "))
            << "The child cannot even read " << line.mid(11).constData()
            << ": the temporary directory must be reachable by every user.";
    }
    int probes = 0;
    for (const QByteArray& line : run.lines)
        probes += line.startsWith("not writable ") ? 1 : 0;
    ASSERT_EQ(probes, probed.size()) << "the child did not check every place it must not write";
}

bool anyStartsWith(const QStringList& texts, const QString& start)
{
    for (const QString& text : texts)
        if (text.startsWith(start))
            return true;
    return false;
}

} // namespace

// Opening, saving an expense, changing the date format (which writes the
// options file) and quitting (the exit compaction): each says what it
// cannot do, the budget opens for reading whether or not the month already
// has its follow-up rows, and not a byte changes.
TEST(ReadOnly, ABudgetAndAnApplicationDirectoryThatCannotBeWrittenAreReadAndLeftAsTheyWere)
{
    ReadOnlyPlace place;
    const QString budget = place.path("budgets/budget.bgd");
    writeBudget(budget);
    {
        QFile options(place.path("app/Options.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[Files]\r\nLastFile=\r\n[Date]\r\nDateType=YYYY-MM-DD\r\n");
    }
    place.setWritable(false);
    const robustness::ChildSetup setup = place.setup();
    std::printf("the program runs as %s\n", ReadOnlyPlace::asRoot() ? "user nobody (65534), the test being root"
                                                                    : "the test's own user");

    const struct {
        const char* name;
        const char* today;
    } cases[] = {
        {"a month with its follow-up rows", "2026-03-15"},
        {"a month without follow-up rows", "2026-04-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QByteArray> before = place.snapshot();

        const QStringList probed = {budget, place.path("budgets"), place.path("app"), place.path("app/Options.ini"),
                                    place.path("config")};
        QStringList arguments = {QStringLiteral("--today"), QString::fromLatin1(c.today)};
        for (const QString& path : probed)
            arguments << QStringLiteral("writable") << path;
        arguments << QStringLiteral("open") << budget << QStringLiteral("save") << QStringLiteral("dateformat")
                  << QStringLiteral("compact") << QStringLiteral("quit");
        const AppRun run = robustness::runApp(arguments, setup);
        ASSERT_NO_FATAL_FAILURE(requireNoRights(run, probed));

        // Opening: the budget opens, read-only, and both the budget's and
        // the options file's problems are told.
        EXPECT_EQ(run.outcomeOf(QStringLiteral("open")), "opened");
        const QStringList opening = run.dialogsOf(QStringLiteral("open"));
        EXPECT_EQ(opening.size(), 2) << opening.join("\n---\n").toStdString();
        EXPECT_TRUE(anyStartsWith(opening, QStringLiteral("Information: The budget file %1 is read-only.").arg(budget)))
            << opening.join("\n---\n").toStdString();
        EXPECT_TRUE(anyStartsWith(opening, QStringLiteral("Information: The budget is open, but the options file "
                                                          "could not be saved")))
            << opening.join("\n---\n").toStdString();

        // Saving: the entry window is open for reading, its save button off;
        // nothing claims a save was tried.
        EXPECT_EQ(run.outcomeOf(QStringLiteral("save")), "save button off");
        EXPECT_EQ(run.dialogsOf(QStringLiteral("save")), QStringList());

        // The options file, written when the date format changes: refused, said.
        const QStringList options = run.dialogsOf(QStringLiteral("dateformat"));
        ASSERT_EQ(options.size(), 1);
        EXPECT_TRUE(options.front().startsWith(
            QStringLiteral("Information: The options file %1 cannot be written").arg(place.path("app/Options.ini"))))
            << options.front().toStdString();

        // Quitting: the compaction answers that it did nothing, and the
        // program ends without a word.
        EXPECT_EQ(run.linesOf(QStringLiteral("compact")), std::vector<QByteArray>{"not compacted"});
        EXPECT_EQ(run.linesOf(QStringLiteral("quit")), std::vector<QByteArray>{"quit"});

        const QMap<QString, QByteArray> after = place.snapshot();
        EXPECT_EQ(after.keys(), before.keys()) << "a file was made or removed";
        EXPECT_TRUE(after == before) << "a file changed";
    }
}

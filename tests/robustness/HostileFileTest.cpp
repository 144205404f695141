/*
 * Builds a corpus of hostile budget files in a temporary folder and opens each one in a child
 * process, checking the child's answer line against what the file deserves and comparing the
 * file's bytes before and after. The fixture's `add` both writes a file and records it, so every
 * file exists before the checking loop reads the corpus. The two later tests put a FIFO, socket,
 * folder or link at the journal's name or at the compaction's temporary name. Each then checks
 * that the child answers within its limit and that the inode, mode and folder listing stay
 * unchanged.
 */
#include "budget/BudgetFile.h"
#include "support/DamagedBudget.h"
#include "support/Fixtures.h"
#include "tests/robustness/Child.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace budget;
using robustness::Child;

namespace {


// A plain SQLite file made without the program, from `sql`.
void writeDatabase(const QString& file, const QString& sql)
{
    // Goes straight through the SQLite C API, so the file gets exactly the schema and rows of
    // `sql`, with none of the program's own setup.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs the statements of the script in order and stops at the first failure. It
    // then allocates an error text, which must be freed with sqlite3_free.
    const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    // The handle is closed before the result is asserted, and the message was copied beforehand so
    // it can still be shown in the failure output.
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    // QFile closes when it leaves this scope, so the bytes are on disk before the child opens the
    // file.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// Refused: never opened. Either: refused, or opened (damaged or not).
// Damaged: refused or opened found damaged, never opened for writing.
enum class Expect { Refused, Either, Damaged };

// Holds the name relative to the fixture's folder, not a full path; the loop rebuilds the path
// from `dir`.
struct HostileFile {
    QString name;
    Expect expect;
};

class HostileFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    void add(const QString& name, Expect expect, const std::function<void(const QString&)>& make)
    {
        // The maker runs at once, against the full path inside the fixture's folder.
        make(path(name));
        corpus.push_back({name, expect});
    }

    QTemporaryDir dir;
    std::vector<HostileFile> corpus;
    // Its seed text goes into every trace of the checking loop, so a failing case's random bytes
    // can be tied to its run.
    robustness::Random random;
};

} // namespace

// Each file of the corpus is opened as the program opens a budget, in a
// child with a time limit, on a day whose month has no follow-up rows yet:
// no crash, no hang, the files that must be refused refused, nothing left
// beside them, and no file changed unless it passes the full integrity
// check (a damaged one is opened read-only and never written).
TEST_F(HostileFileTest, NoFileCrashesHangsOrIsWrittenUnlessItPassesTheFullCheck)
{
    // A sound budget with one category and 400 expenses; its bytes are the raw material of most
    // damaged files below.
    const QString valid = path("valid.source");
    createBudget(valid).close();
    {
        Database db = openBudget(valid);
        db.exec("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')");
    }
    testing_support::addManyExpenses(valid, 400);
    const QByteArray budget = testing_support::fileBytes(valid);
    // Used as the page size when slicing and swapping pages below.
    const int pageSize = 4096;

    // As many files with flipped bits as the run has cycles.
    for (int i = 0; i < robustness::cycles(); ++i)
        add(QStringLiteral("flipped-%1.bgd").arg(i), Expect::Either, [&](const QString& file) {
            QByteArray bytes = budget;
            // Flips 1 to 8 single bits at random offsets from 0 to size-1. For example, XOR with 1
            // << 3 turns byte 0x53 into 0x5B.
            for (int flips = random.between(1, 8); flips > 0; --flips)
                bytes[random.between(0, int(bytes.size()) - 1)] ^= char(1 << random.between(0, 7));
            writeBytes(file, bytes);
        });
    // Lengths cover empty, shorter than the header (16, 100), one page, half the file and one byte
    // short. All of them must be refused.
    for (const int length : {0, 16, 100, pageSize, int(budget.size()) / 2, int(budget.size()) - 1})
        add(QStringLiteral("truncated-%1.bgd").arg(length), Expect::Refused,
            [&](const QString& file) { writeBytes(file, budget.left(length)); });
    add("pages-swapped.bgd", Expect::Either, [&](const QString& file) {
        QByteArray bytes = budget;
        const qsizetype last = bytes.size() - pageSize;
        // The second page is copied out first, because the next replace overwrites it before the
        // last page's old content is needed. The first page, with the header, is untouched.
        const QByteArray second = bytes.mid(pageSize, pageSize);
        bytes.replace(pageSize, pageSize, bytes.mid(last, pageSize));
        bytes.replace(last, pageSize, second);
        writeBytes(file, bytes);
    });
    // Damage that the checks of opening do not meet but the integrity
    // checks find: a page in the middle of the expenses, an index that
    // disagrees with its table (which only the full check finds).
    add("damaged-page.bgd", Expect::Damaged, [&](const QString& file) {
        writeBytes(file, budget);
        // Writes the sound budget first, then damages the middle leaf page of the expenses table.
        const std::vector<int> leaves = testing_support::leafPagesOf(file, QStringLiteral("Dépenses"));
        testing_support::damagePage(file, leaves.at(leaves.size() / 2));
    });
    add("index-out-of-step.bgd", Expect::Damaged, [&](const QString& file) {
        writeBytes(file, budget);
        testing_support::desynchroniseIndex(file);
    });
    const auto randomBytes = [&](int size) {
        QByteArray bytes(size, '\0');
        for (char& byte : bytes)
            byte = char(random.between(0, 255));
        return bytes;
    };
    add("random.bgd", Expect::Refused, [&](const QString& file) { writeBytes(file, randomBytes(20000)); });
    add("random-with-header.bgd", Expect::Refused, [&](const QString& file) {
        // The 15 characters plus their terminating NUL make the 16-byte SQLite header string.
        // Random bytes fill the rest, up to four pages.
        writeBytes(file, QByteArray("SQLite format 3", 16) + randomBytes(pageSize * 4 - 16));
    });
    add("header-of-a-budget.bgd", Expect::Refused, [&](const QString& file) {
        // Keeps the budget's real first 100 bytes (the database header) and replaces everything
        // after them with random bytes, so the size stays the same.
        writeBytes(file, budget.left(100) + randomBytes(int(budget.size()) - 100));
    });

    // The schema variants below edit this text by exact substring replacement, so each one depends
    // on those substrings appearing in ForeignBudgetSchema.
    const QString plain = QString::fromUtf8(testing_support::ForeignBudgetSchema) + QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food');");
    const struct {
        const char* name;
        Expect expect;
        QString sql;
    } schemas[] = {
        {"missing-table.bgd", Expect::Refused, QString(plain).replace("CREATE TABLE Password (Password TEXT);", "")},
        {"extra-field.bgd", Expect::Refused, plain + "ALTER TABLE Revenus ADD COLUMN Extra TEXT;"},
        {"extra-table.bgd", Expect::Either, plain + "CREATE TABLE Notes (x);"},
        {"wrong-types.bgd", Expect::Either,
         plain + "INSERT INTO \"Dépenses\" VALUES (x'00ff', 3.5, 'many', NULL, 12, x'', -1);"},
        {"huge-text.bgd", Expect::Either,
         plain + "INSERT INTO \"Dépenses\" VALUES ('Food', '2026-03-01', 100, 'Cash', "
                 "printf('%.*c', 3000000, 'x'), NULL, NULL);"},
        {"huge-blob.bgd", Expect::Either, plain + "INSERT INTO Password VALUES (zeroblob(5000000));"},
        {"trigger-and-view.bgd", Expect::Either,
         plain + "CREATE TABLE log (x); CREATE TRIGGER spy AFTER INSERT ON Suivi BEGIN INSERT INTO log "
                 "VALUES (randomblob(100000000)); END; CREATE VIEW v AS SELECT * FROM Mode;"},
        {"check-calling-functions.bgd", Expect::Refused,
         QString(plain).replace(" Mois TEXT,", " Mois TEXT CHECK (length(randomblob(400000000)) > 0),")},
        {"slow-check.bgd", Expect::Refused,
         QString(plain).replace(" Mois TEXT,",
                                " Mois TEXT CHECK (length(printf('%.*c', 200000000, Mois)) > 0),")},
        {"computed-default.bgd", Expect::Refused,
         QString(plain).replace("MontMaxMois INTEGER);", "MontMaxMois INTEGER DEFAULT (randomblob(300000000)));")},
        {"generated-column.bgd", Expect::Refused,
         QString(plain).replace("Revenus (Source TEXT,",
                                "Revenus (Source TEXT, Hidden TEXT AS (printf('%.*c', 100000000, Source)) VIRTUAL,")},
        {"index-on-expression.bgd", Expect::Refused,
         plain + "CREATE INDEX e ON Suivi (length(printf('%.*c', 100000000, Mois)));"},
        {"partial-index.bgd", Expect::Refused, plain + "CREATE INDEX p ON Suivi (Mois) WHERE Mois <> 'x';"},
        {"many-categories.bgd", Expect::Either,
         plain + "INSERT INTO \"Type de dépenses\" (\"Type dépenses\") WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                 "SELECT i + 1 FROM n WHERE i < 100000) SELECT 'Category ' || i FROM n;"},
        {"huge-name.bgd", Expect::Refused,
         plain + "CREATE TABLE \"" + QString(2000000, 'n') + "\" (x);"},
    };
    // The lambda captures `schema` by reference. That is sound only because `add` calls the maker
    // before the loop moves on.
    for (const auto& schema : schemas)
        add(QString::fromLatin1(schema.name), schema.expect,
            [&](const QString& file) { writeDatabase(file, schema.sql); });

    // These counters serve only the summary line printed at the end.
    int refused = 0;
    int damaged = 0;
    int written = 0;
    for (const HostileFile& hostile : corpus) {
        SCOPED_TRACE(hostile.name.toStdString() + ", " + random.seedText().toStdString());
        const QString file = path(hostile.name);
        const QByteArray before = testing_support::fileBytes(file);
        QElapsedTimer timer;
        timer.start();
        Child child({QStringLiteral("open"), file});
        // Waits up to 60 s for the first line, while the next check demands it within 30 s. This
        // tells a hang (no answer) apart from an open that is merely slow.
        const std::optional<QByteArray> outcome = child.readLine(60000);
        ASSERT_TRUE(outcome) << "no answer within the time limit: " << child.failure().toStdString();
        EXPECT_LT(timer.elapsed(), 30000) << "opening took too long";
        // A refusal is accepted for every kind of file. "opened damaged" is wrong only for files
        // that must be refused. Any other answer must be exactly "opened", and only for files
        // marked Either.
        if (outcome->startsWith("refused")) {
            ++refused;
        } else if (*outcome == "opened damaged") {
            ++damaged;
            EXPECT_NE(hostile.expect, Expect::Refused) << "opened a file that must be refused";
        } else {
            EXPECT_EQ(*outcome, "opened");
            EXPECT_EQ(hostile.expect, Expect::Either) << "opened for writing a file that must not be written";
        }
        // Waits for the child to exit before the bytes are compared, so writes made after its
        // answer line are also seen.
        child.linesUntilExit(30000, nullptr);
        const QByteArray after = testing_support::fileBytes(file);
        if (after != before) {
            ++written;
            // A change is accepted only after a plain "opened". The old bytes are then written to
            // a side file and given the full check, where an empty string counts as passing.
            EXPECT_EQ(*outcome, "opened") << "a file not opened for writing was changed";
            // Written only once the file as it was had passed the full check.
            const QString original = path(hostile.name + ".original");
            writeBytes(original, before);
            EXPECT_EQ(budget::fullIntegrityCheck(original), QString()) << "a file that fails the full check was written";
            // The side file is removed so it does not linger in the test folder.
            QFile::remove(original);
        }
        // Checked for every file, refused or not, so that no opening leaves its journal behind.
        EXPECT_FALSE(QFileInfo::exists(file + "-journal")) << "a journal was left";
    }
    std::printf("%zu hostile files opened in a child on a day needing follow-up rows: %d refused, %d opened "
                "damaged (read-only), %d written (each sound under the full check before); none crashed or hung\n",
                corpus.size(), refused, damaged, written);
}

// Something other than a journal at the journal's name (a FIFO, a socket,
// a folder, a link to a device): the open is answered at once, within the
// opening limit, refused with a reason, and every file stays as it was.
TEST_F(HostileFileTest, ASpecialFileAtTheJournalNameIsRefusedAtOnce)
{
    const struct {
        const char* kind;
        std::function<bool(const QByteArray&)> make;
    } specials[] = {
        {"fifo", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }},
        {"socket",
         [](const QByteArray& at) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address {};
             address.sun_family = AF_UNIX;
             // Rejects a path that would not fit in sun_path together with its terminating NUL,
             // hence >= rather than >.
             if (fd < 0 || at.size() >= qsizetype(sizeof address.sun_path))
                 return false;
             std::memcpy(address.sun_path, at.constData(), std::size_t(at.size()));
             // Binding creates the socket node at the journal's name, and that node stays on disk
             // after the descriptor is closed.
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
        {"directory", [](const QByteArray& at) { return ::mkdir(at.constData(), 0700) == 0; }},
        {"link to /dev/zero", [](const QByteArray& at) { return ::symlink("/dev/zero", at.constData()) == 0; }},
    };
    // Gives each kind its own numbered folder, so each gets a fresh budget and journal name.
    int place = 0;
    for (const auto& special : specials) {
        SCOPED_TRACE(special.kind);
        const QString folder = path(QStringLiteral("journal-%1").arg(++place));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString budget = QDir(folder).filePath(QStringLiteral("x.bgd"));
        createBudget(budget).close();
        const QString journal = budget + QStringLiteral("-journal");
        ASSERT_TRUE(special.make(QFile::encodeName(journal)));
        struct stat before {};
        // lstat rather than stat, so the link itself is recorded and not /dev/zero. The inode and
        // mode are compared afterwards to show the thing was neither replaced nor followed.
        ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &before), 0);
        const QByteArray budgetBefore = testing_support::fileBytes(budget);
        // The listing includes hidden and system entries, so a leftover temporary or journal of
        // any kind would show up.
        const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        QElapsedTimer timer;
        timer.start();
        Child child({QStringLiteral("open"), budget});
        // The same 10 s serves as the read limit and as the elapsed bound just below.
        const std::optional<QByteArray> outcome = child.readLine(10000);
        ASSERT_TRUE(outcome) << "the open did not answer within the opening limit: " << child.failure().toStdString();
        EXPECT_LT(timer.elapsed(), 10000);
        // The answer must be a refusal and must name the cause, not merely fail.
        EXPECT_TRUE(outcome->startsWith("refused") && outcome->contains("not a journal")) << outcome->constData();
        child.linesUntilExit(10000, nullptr);

        EXPECT_EQ(testing_support::fileBytes(budget), budgetBefore);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entriesBefore);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// A FIFO, a directory or a link to a device where the compaction writes its
// temporary file: the compaction is given up at once, the budget and the
// thing at that name stay as they were, and nothing is left beside them.
TEST_F(HostileFileTest, ASpecialFileAtTheCompactionTemporaryStopsNothing)
{
    // Only three kinds here; a socket is not tried at the temporary's name.
    const struct {
        const char* kind;
        std::function<bool(const QByteArray&)> make;
    } specials[] = {
        {"fifo", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }},
        {"directory", [](const QByteArray& at) { return ::mkdir(at.constData(), 0700) == 0; }},
        {"link to /dev/zero", [](const QByteArray& at) { return ::symlink("/dev/zero", at.constData()) == 0; }},
    };
    int place = 0;
    for (const auto& special : specials) {
        SCOPED_TRACE(special.kind);
        const QString folder = path(QStringLiteral("compact-%1").arg(++place));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString budget = QDir(folder).filePath(QStringLiteral("home.bgd"));
        createBudget(budget).close();
        const QString temporary = QDir(folder).filePath(QStringLiteral("n_budget.mbd"));
        ASSERT_TRUE(special.make(QFile::encodeName(temporary)));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(temporary).constData(), &before), 0);
        const QByteArray budgetBefore = testing_support::fileBytes(budget);
        const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        Child child({QStringLiteral("compact"), budget, temporary});
        // The compaction child first prints "ready", then its outcome; only the second line gets
        // the 10 s limit.
        ASSERT_EQ(child.readLine(), "ready") << child.failure().toStdString();
        const std::optional<QByteArray> outcome = child.readLine(10000);
        ASSERT_TRUE(outcome) << "the compaction did not answer: " << child.failure().toStdString();
        // Requires exactly this answer line even though the temporary's name is taken.
        EXPECT_EQ(*outcome, "done 0");

        EXPECT_EQ(testing_support::fileBytes(budget), budgetBefore);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entriesBefore);
        struct stat after {};
        // As in the journal test, lstat shows that whatever sits at the temporary's name is still
        // the same node of the same kind.
        ASSERT_EQ(::lstat(QFile::encodeName(temporary).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

#pragma once

#include "budget/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace transfers {

// One line of a bank statement, as the bank wrote it.
struct StatementLine {
    QDate date;            // the bank's calendar date of the booking
    budget::Money amount;  // negative: money out of the account
    QString payee;         // one line, no control character
    QString memo;          // line breaks and tabs kept, no other control character
    QString bankId;        // the bank's transaction id; empty when it gives none
    QString accountId;     // empty when the statement does not say
    bool reversal = false; // the bank marks it as the reversal of an earlier booking
    int sourceLine = 0;    // where it starts in the file (1-based), for messages

    friend bool operator==(const StatementLine&, const StatementLine&) = default;
};

enum class StatementKind { Csv, Ofx, Qif, Camt };

// The order of the day and the month in dates such as 04/05/2024.
enum class DateOrder { Undecided, DayFirst, MonthFirst };

// What each column of a CSV file holds (0-based indexes, -1 for none). A file
// gives either `amount` or the pair `debit`/`credit` (either may be alone).
struct CsvColumns {
    int date = -1;
    int amount = -1;
    int debit = -1;
    int credit = -1;
    int payee = -1;
    int memo = -1;
    int id = -1;
    int account = -1;

    bool hasAmounts() const { return amount >= 0 || debit >= 0 || credit >= 0; }
    friend bool operator==(const CsvColumns&, const CsvColumns&) = default;
};

// How a CSV file was read: enough to read the next one of the same bank the
// same way (a preset) and to tell the person what was understood.
struct CsvLayout {
    QString encoding;     // "UTF-8", "UTF-16LE", "UTF-16BE", "Windows-1252", "ISO-8859-15"
    QChar delimiter;      // , ; tab |
    int headerRecord = 0; // the header's record (0-based), title lines above it
    QStringList header;   // the header's cells as written
    CsvColumns columns;
    QChar decimalSeparator = QLatin1Char('.');
};

struct Statement {
    StatementKind kind = StatementKind::Csv;
    QList<StatementLine> lines;
    DateOrder dateOrder = DateOrder::Undecided; // the order the file's dates were read in
    CsvLayout csv;                              // CSV files only
};

// What the person may settle before a file is read again.
struct ReadOptions {
    DateOrder dateOrder = DateOrder::Undecided;
    // The columns of a saved preset, used instead of those found from the
    // header when the file's header has as many cells.
    std::optional<CsvColumns> columns;
};

// A statement, or the question the file leaves open: every date of it reads
// both as day/month and as month/day.
struct ReadResult {
    bool needsDateOrder = false;
    QStringList ambiguousDates; // a few of them, to show in the question
    Statement statement;
};

// A file that cannot be read as a statement: `line` (1-based, 0 when the
// fault is not on one line) and `text` (the line's text) say where.
class StatementError : public std::runtime_error {
public:
    StatementError(const QString& reason, int line = 0, const QString& text = {});
    QString reason() const { return reason_; }
    int line() const { return line_; }
    QString text() const { return text_; }
    // The whole message for the person.
    QString message() const;

private:
    QString reason_;
    int line_;
    QString text_;
};

// The largest amount a line may hold, as for an amount typed by hand.
inline constexpr budget::Money LargestStatementAmount = budget::Money::fromCents(99999999);

// The kind of statement `bytes` hold, from their content; nothing when they
// are of no kind the program reads.
std::optional<StatementKind> recogniseStatement(const QByteArray& bytes);

// Reads a statement of any kind, recognised from its content. Throws
// StatementError (empty file, file of another kind, dates or amounts that
// do not read, amounts beyond LargestStatementAmount, no line at all).
ReadResult readStatement(const QByteArray& bytes, const ReadOptions& options = {});

// The readers of each kind; the same errors.
ReadResult readCsvStatement(const QByteArray& bytes, const ReadOptions& options = {});
ReadResult readOfxStatement(const QByteArray& bytes);
ReadResult readQifStatement(const QByteArray& bytes, const ReadOptions& options = {});
ReadResult readCamtStatement(const QByteArray& bytes);

} // namespace transfers

/*
 * Reads a QIF statement: lines led by a one-letter code, grouped into records closed by '^', with
 * '!' headers that open account blocks and typed sections. readQifStatement collects the date,
 * amount, payee and memo of each record in a transaction section into a QifRecord. It then settles
 * the day/month order and the decimal separator across all records before turning each record into
 * a StatementLine. When the file's dates could be read either way, it returns a question with no
 * lines instead, and ReadOptions can then carry the chosen order.
 */
#include "transfers/BankStatement.h"

#include "transfers/BankText.h"

namespace transfers {

namespace {

// The raw texts of one record, with the line number and the lines shown in error messages; any
// marks that the record has started.
struct QifRecord {
    int line = 0;
    QString date, amount, payee, memo;
    QString dateLine, amountLine;
    // Set at the record's first field, so that line holds where the record starts.
    bool any = false;
};

// The "!Type:" sections that hold transactions (the others list categories,
// classes, memorised transactions...).
bool holdsTransactions(const QString& header)
{
    // Takes the text after the first colon, without regard to case: "!Type:Bank" gives "bank" and
    // holds transactions, while "!Type:Cat" does not.
    const QString type = header.section(QLatin1Char(':'), 1).trimmed().toLower();
    return type == QLatin1String("bank") || type == QLatin1String("cash") || type == QLatin1String("ccard") ||
        type == QLatin1String("oth a") || type == QLatin1String("oth l") || type == QLatin1String("invst");
}

} // namespace

ReadResult readQifStatement(const QByteArray& bytes, const ReadOptions& options)
{
    ReadResult result;
    Statement& statement = result.statement;
    statement.kind = StatementKind::Qif;
    // QIF declares no encoding, so the encoding is always guessed from the bytes.
    const QString text = bank::decodeBytes(bytes, bank::detectEncoding(bytes));
    const QStringList lines = text.split(QLatin1Char('\n'));

    QList<QifRecord> records;
    QString account;
    // Lines that come before any !Type header are read as transactions.
    bool transactions = true, accountBlock = false;
    QifRecord current;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // In files written with CRLF line ends, each line keeps a '\r' after the split on '\n'.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QChar code = line.front();
        const QString value = line.mid(1);
        if (code == QLatin1Char('!')) {
            const QString header = line.trimmed();
            if (header.startsWith(QLatin1String("!Account"), Qt::CaseInsensitive)) {
                accountBlock = true;
            } else if (header.startsWith(QLatin1String("!Type"), Qt::CaseInsensitive)) {
                accountBlock = false;
                transactions = holdsTransactions(header);
            }
            // A header drops any record left unclosed before it.
            current = QifRecord();
            continue;
        }
        // In an account block, N names the account and '^' ends the block. account is applied only
        // after the whole file is read, so the last N read gives the account of every line.
        if (accountBlock) {
            if (code == QLatin1Char('N'))
                account = bank::singleLine(value);
            else if (code == QLatin1Char('^'))
                accountBlock = false;
            continue;
        }
        if (!transactions)
            continue;
        if (!current.any) {
            // The 1-based line of the record's first field, used in messages.
            current.line = n + 1;
            current.any = true;
        }
        switch (code.unicode()) {
        case 'D':
            current.date = value.trimmed();
            current.dateLine = line;
            break;
        case 'T':
            current.amount = value.trimmed();
            current.amountLine = line;
            break;
        case 'U':
            // U is used only when no T came before it; a T that comes after it still replaces it.
            if (current.amount.isEmpty()) {
                current.amount = value.trimmed();
                current.amountLine = line;
            }
            break;
        case 'P':
            current.payee = value;
            break;
        case 'M':
            current.memo = value;
            break;
        case '^':
            // A record with neither a date nor an amount is dropped.
            if (!current.date.isEmpty() || !current.amount.isEmpty())
                records << current;
            current = QifRecord();
            break;
        default: // number, category, cleared flag, address, splits
            break;
        }
    }
    // The last record needs no closing '^'.
    if (current.any && (!current.date.isEmpty() || !current.amount.isEmpty()))
        records << current;
    if (records.isEmpty())
        throw StatementError(QStringLiteral("The file holds no statement line."));

    std::vector<bank::DateFields> dates;
    QStringList amounts;
    for (const QifRecord& record : records) {
        // Dates are first split into their fields; the order is decided across the whole file
        // before any of them becomes a QDate.
        const std::optional<bank::DateFields> fields = bank::readDateFields(record.date);
        if (!fields)
            bank::badDate(record.date, record.line, record.dateLine);
        dates.push_back(*fields);
        amounts << record.amount;
    }
    bool conflict = false;
    DateOrder order = options.dateOrder;
    // An order set in the options wins over anything the dates suggest.
    if (order == DateOrder::Undecided)
        order = bank::decideDateOrder(dates, &conflict);
    if (order == DateOrder::Undecided) {
        // No date fixes the order, yet some dates differ when their fields are swapped, so the
        // person must choose. The dates of the first three records go with the question, and the
        // result holds no lines.
        if (!conflict && bank::orderMatters(dates)) {
            result.needsDateOrder = true;
            for (int i = 0; i < records.size() && result.ambiguousDates.size() < 3; ++i)
                result.ambiguousDates << records[i].date;
            return result;
        }
        // Otherwise the first unordered date with a field above 12 decides. Without a conflict
        // there is no such date, and MonthFirst stays, which reads every date the same either way.
        // With "13/01/24" before "01/13/24", DayFirst is taken, the second date gets month 13 in
        // dateOf, and badDate throws.
        order = DateOrder::MonthFirst;
        for (const bank::DateFields& fields : dates)
            if (!fields.ordered && fields.first > 12) {
                order = DateOrder::DayFirst;
                break;
            } else if (!fields.ordered && fields.second > 12) {
                break;
            }
    }
    statement.dateOrder = order;
    // A dot is used when the amounts' votes tie.
    const QChar decimal = bank::decideDecimalSeparator(amounts, QLatin1Char('.'));
    for (int i = 0; i < records.size(); ++i) {
        const QifRecord& record = records[i];
        StatementLine line;
        line.sourceLine = record.line;
        line.date = bank::dateOf(dates[std::size_t(i)], order);
        if (!line.date.isValid())
            bank::badDate(record.date, record.line, record.dateLine);
        bool tooLarge = false;
        const std::optional<budget::Money> amount = bank::readAmount(record.amount, decimal, &tooLarge);
        // A record without an amount shows its date line in the message.
        if (!amount)
            bank::badAmount(record.amount, record.line, record.amountLine.isEmpty() ? record.dateLine : record.amountLine,
                            tooLarge);
        line.amount = *amount;
        line.payee = bank::singleLine(record.payee);
        line.memo = bank::severalLines(record.memo);
        // As in OFX, a missing payee is taken from the memo.
        if (line.payee.isEmpty())
            line.payee = bank::singleLine(line.memo);
        line.accountId = account;
        statement.lines << line;
    }
    return result;
}

} // namespace transfers

/*
 * Reads a CAMT.053 bank statement from its XML bytes into a Statement of StatementLine rows. One
 * pass with QXmlStreamReader keeps the path of element names from the root; at each element's end
 * it hands the element's text to takeEntryField or takeTransactionField, named by its path below
 * the open Ntry or TxDtls. The statement's account, read outside entries, is stored with each
 * entry as that entry closes. A second pass keeps only booked entries and makes one line per
 * entry, or one per transaction when an entry batches several, deciding sign, payee, memo and bank
 * id from the entry and its transaction details.
 */
#include "transfers/BankStatement.h"

#include "transfers/BankText.h"

#include <QXmlStreamReader>

namespace transfers {

namespace {

// The fields of one TxDtls, each the raw text of its element.
struct CamtTransaction {
    QString amount, direction, reference, transactionId, endToEndId, creditor, debtor, additional;
    QStringList remittance;
};

// One Ntry with its TxDtls; line is the XML line where it starts, quoted in error messages.
struct CamtEntry {
    int line = 0;
    QString amount, direction, status, booked, valued, reference, entryReference, additional;
    bool reversal = false;
    QList<CamtTransaction> transactions;
};

// An empty id, or the placeholder NOTPROVIDED in any case, counts as no id.
bool isGivenId(const QString& id) { return !id.isEmpty() && id.compare(QLatin1String("NOTPROVIDED"), Qt::CaseInsensitive) != 0; }

// The first given id among the account servicer's reference, the transaction id and the end-to-end
// id, trimmed; empty when none is given.
QString idOf(const CamtTransaction& transaction)
{
    for (const QString* id : {&transaction.reference, &transaction.transactionId, &transaction.endToEndId})
        if (isGivenId(id->trimmed()))
            return id->trimmed();
    return {};
}

// Stores one element of an entry by its path below Ntry; other paths are ignored, and a later
// element with the same path replaces an earlier one. A status is taken only when not blank: Sts
// ends right after Sts/Cd and then holds at most whitespace, which must not overwrite the code.
// The reversal flag is set by "true" or "1".
void takeEntryField(CamtEntry& entry, const QString& path, const QString& value)
{
    if (path == QLatin1String("Amt"))
        entry.amount = value;
    else if (path == QLatin1String("CdtDbtInd"))
        entry.direction = value;
    else if (path == QLatin1String("RvslInd"))
        entry.reversal = value.trimmed() == QLatin1String("true") || value.trimmed() == QLatin1String("1");
    else if ((path == QLatin1String("Sts") || path == QLatin1String("Sts/Cd")) && !value.trimmed().isEmpty())
        entry.status = value;
    else if (path == QLatin1String("BookgDt/Dt") || path == QLatin1String("BookgDt/DtTm"))
        entry.booked = value;
    else if (path == QLatin1String("ValDt/Dt") || path == QLatin1String("ValDt/DtTm"))
        entry.valued = value;
    else if (path == QLatin1String("AcctSvcrRef"))
        entry.reference = value;
    else if (path == QLatin1String("NtryRef"))
        entry.entryReference = value;
    else if (path == QLatin1String("AddtlNtryInf"))
        entry.additional = value;
}

// Stores one element of a transaction by its path below TxDtls; Amt and AmtDtls/TxAmt/Amt both
// feed the amount, so the one ending last wins. Each unstructured remittance line and structured
// creditor reference is appended, so the memo keeps them all in order.
void takeTransactionField(CamtTransaction& transaction, const QString& path, const QString& value)
{
    if (path == QLatin1String("Amt") || path == QLatin1String("AmtDtls/TxAmt/Amt"))
        transaction.amount = value;
    else if (path == QLatin1String("CdtDbtInd"))
        transaction.direction = value;
    else if (path == QLatin1String("Refs/AcctSvcrRef"))
        transaction.reference = value;
    else if (path == QLatin1String("Refs/TxId"))
        transaction.transactionId = value;
    else if (path == QLatin1String("Refs/EndToEndId"))
        transaction.endToEndId = value;
    else if (path == QLatin1String("RltdPties/Cdtr/Nm") || path == QLatin1String("RltdPties/Cdtr/Pty/Nm"))
        transaction.creditor = value;
    else if (path == QLatin1String("RltdPties/Dbtr/Nm") || path == QLatin1String("RltdPties/Dbtr/Pty/Nm"))
        transaction.debtor = value;
    else if (path == QLatin1String("RmtInf/Ustrd") || path == QLatin1String("RmtInf/Strd/CdtrRefInf/Ref"))
        transaction.remittance << value;
    else if (path == QLatin1String("AddtlTxInf"))
        transaction.additional = value;
}

} // namespace

ReadResult readCamtStatement(const QByteArray& bytes)
{
    ReadResult result;
    Statement& statement = result.statement;
    statement.kind = StatementKind::Camt;

    QXmlStreamReader xml(bytes);
    QStringList path;       // element names from the root
    QString text;           // the text of the element being read
    QString account;
    bool camt = false;
    // Depth (size of path) of the open Ntry and of the open TxDtls, or -1 outside one; a nested
    // Ntry or TxDtls does not restart them.
    qsizetype entryDepth = -1, transactionDepth = -1;
    CamtEntry entry;
    QList<CamtEntry> entries;
    QList<QString> entryAccounts;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            path << xml.name().toString();
            // Text restarts at every element and at every element's end, so at an end it holds
            // only what followed the last child: for a leaf, its own text.
            text.clear();
            // Only a document whose root Document holds BkToCstmrStmt counts as a statement.
            if (path.size() == 2 && path[0] == QLatin1String("Document") && path[1] == QLatin1String("BkToCstmrStmt"))
                camt = true;
            if (path.last() == QLatin1String("Ntry") && entryDepth < 0) {
                entryDepth = path.size();
                entry = CamtEntry();
                entry.line = int(xml.lineNumber());
            } else if (path.last() == QLatin1String("TxDtls") && entryDepth >= 0 && transactionDepth < 0) {
                transactionDepth = path.size();
                entry.transactions << CamtTransaction();
            }
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const qsizetype depth = path.size();
            // Inside a transaction the path below TxDtls names the field, such as "Refs/TxId";
            // inside an entry but outside its transactions, the path below Ntry, such as
            // "BookgDt/Dt".
            if (transactionDepth >= 0 && depth > transactionDepth) {
                takeTransactionField(entry.transactions.last(), path.mid(transactionDepth).join(QLatin1Char('/')), text);
            } else if (entryDepth >= 0 && depth > entryDepth && transactionDepth < 0) {
                takeEntryField(entry, path.mid(entryDepth).join(QLatin1Char('/')), text);
            } else if (entryDepth < 0 && depth >= 4 && path[depth - 1] != QLatin1String("Ccy")) {
                // Stmt/Acct/Id/IBAN or Stmt/Acct/Id/Othr/Id
                const QString tail = path.mid(path.lastIndexOf(QLatin1String("Acct"))).join(QLatin1Char('/'));
                // Outside entries, an account number inside a Stmt, as IBAN or another id, becomes
                // the account until another replaces it; the tail starts at the last Acct of the
                // path.
                if (path.contains(QLatin1String("Stmt")) &&
                    (tail == QLatin1String("Acct/Id/IBAN") || tail == QLatin1String("Acct/Id/Othr/Id")))
                    account = bank::singleLine(text);
            }
            // The end of the TxDtls or Ntry itself closes it; each entry is kept with the account
            // read so far, so it takes the account of the statement it sits in.
            if (depth == transactionDepth)
                transactionDepth = -1;
            if (depth == entryDepth) {
                entryDepth = -1;
                entries << entry;
                entryAccounts << account;
            }
            text.clear();
            path.removeLast();
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError())
        throw StatementError(QStringLiteral("The XML of the file does not read: %1.").arg(xml.errorString()),
                             int(xml.lineNumber()), QString());
    if (!camt)
        throw StatementError(QStringLiteral("The file is not a CAMT.053 statement."));

    for (qsizetype e = 0; e < entries.size(); ++e) {
        const CamtEntry& item = entries[e];
        const QString status = item.status.trimmed();
        // Entries with no status at all are treated as booked.
        if (!status.isEmpty() && status != QLatin1String("BOOK"))
            continue; // pending and information entries are not booked yet
        // The text quoted in error messages for this entry.
        const QString written = QStringLiteral("<Ntry> %1 %2 %3").arg(item.booked, item.amount, item.direction);
        // The booking date, else the value date; its first ten characters fit both the Dt and the
        // DtTm forms.
        const QString when = (item.booked.isEmpty() ? item.valued : item.booked).trimmed();
        const QDate date = QDate::fromString(when.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            bank::badDate(when, item.line, written);
        // With two or more TxDtls each becomes a line of its own; with one or none the entry gives
        // one line, and its single transaction, when there is one, lends its parties, remittance
        // and ids.
        const bool batch = item.transactions.size() > 1;
        const qsizetype count = batch ? item.transactions.size() : 1;
        for (qsizetype t = 0; t < count; ++t) {
            const CamtTransaction details = item.transactions.isEmpty() ? CamtTransaction() : item.transactions[t];
            StatementLine line;
            line.sourceLine = item.line;
            line.date = date;
            line.reversal = item.reversal;
            line.accountId = entryAccounts[e];
            // In a batch a transaction's own amount and direction win when given, else the
            // entry's. The amount is read with '.' as decimal separator and must not be negative:
            // the sign comes only from the direction.
            const QString amountText = (batch && !details.amount.isEmpty() ? details.amount : item.amount).trimmed();
            bool tooLarge = false;
            const std::optional<budget::Money> amount = bank::readAmount(amountText, QLatin1Char('.'), &tooLarge);
            if (!amount || *amount < budget::Money())
                bank::badAmount(amountText, item.line, written, tooLarge);
            const QString direction =
                (batch && !details.direction.isEmpty() ? details.direction : item.direction).trimmed();
            if (direction != QLatin1String("CRDT") && direction != QLatin1String("DBIT"))
                throw StatementError(QStringLiteral("The entry says neither credit nor debit (\"%1\").").arg(direction),
                                     item.line, written);
            const bool debit = direction == QLatin1String("DBIT");
            line.amount = debit ? -*amount : *amount;
            // On a debit the payee is the creditor, on a credit the debtor; the other party, and
            // then the memo, fill in when that name is empty.
            line.payee = bank::singleLine(debit ? details.creditor : details.debtor);
            if (line.payee.isEmpty())
                line.payee = bank::singleLine(debit ? details.debtor : details.creditor);
            // The remittance parts joined with spaces; when blank, the transaction's additional
            // information, else the entry's.
            QString memo = details.remittance.join(QLatin1Char(' '));
            if (memo.trimmed().isEmpty())
                memo = details.additional.isEmpty() ? item.additional : details.additional;
            line.memo = bank::severalLines(memo);
            if (line.payee.isEmpty())
                line.payee = bank::singleLine(line.memo);
            line.bankId = idOf(details);
            // Without a transaction id the entry's AcctSvcrRef is used, else its NtryRef; in a
            // batch it gets the 1-based transaction number, so entry reference R7 gives R7/1, R7/2
            // and so on, and the lines stay distinct.
            if (line.bankId.isEmpty()) {
                QString entryId = item.reference.trimmed();
                if (entryId.isEmpty())
                    entryId = item.entryReference.trimmed();
                if (!entryId.isEmpty())
                    line.bankId = batch ? entryId + QLatin1Char('/') + QString::number(t + 1) : entryId;
            }
            line.bankId = bank::singleLine(line.bankId);
            statement.lines << line;
        }
    }
    if (statement.lines.isEmpty())
        throw StatementError(QStringLiteral("The file holds no booked statement line."));
    return result;
}

} // namespace transfers

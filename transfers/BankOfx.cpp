/*
 * Reads an OFX statement, whether or not its leaf tags are closed, into statement lines.
 * declaredEncoding first picks the text encoding from the file's own header, so the text can be
 * decoded before any tag is read. decodeEntities turns character references in tag values back
 * into characters. readOfxStatement then walks the text tag by tag, collects the fields of each
 * STMTTRN into a Transaction and turns it into a StatementLine when the transaction ends, using
 * the bank helpers to check dates and amounts and to clean the texts.
 */
#include "transfers/BankStatement.h"

#include "transfers/BankText.h"

#include <QRegularExpression>

namespace transfers {

namespace {

// The encoding an OFX file declares: the SGML header's ENCODING and CHARSET
// (version 1), or the XML declaration (version 2); detected when it names
// none the program knows.
QString declaredEncoding(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(2048);
    static const QRegularExpression xmlEncoding(QStringLiteral("<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the declarations, written in ASCII, read the
    // same whatever the file's real encoding is.
    const QString latin = QString::fromLatin1(head);
    const QRegularExpressionMatch xml = xmlEncoding.match(latin);
    // An XML declaration that names a known charset settles the encoding; an unknown name falls
    // through to the version 1 header fields.
    if (xml.hasMatch()) {
        const QString encoding = bank::encodingOfCharset(xml.captured(1).toLatin1());
        if (!encoding.isEmpty())
            return encoding;
    }
    static const QRegularExpression headerField(QStringLiteral("^\\s*(ENCODING|CHARSET)\\s*:\\s*(\\S+)"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::MultilineOption);
    QString encoding, charset;
    // Only the text before the first '<' is the SGML header, and a field given twice keeps its
    // last value. For ENCODING:USASCII with CHARSET:1252, the encoding is not UTF-8 and the
    // charset maps to Windows-1252.
    for (QRegularExpressionMatchIterator it = headerField.globalMatch(latin.section(QLatin1Char('<'), 0, 0)); it.hasNext();) {
        const QRegularExpressionMatch field = it.next();
        (field.captured(1).compare(QLatin1String("ENCODING"), Qt::CaseInsensitive) == 0 ? encoding : charset) =
            field.captured(2);
    }
    // ENCODING:UTF-8 wins over any CHARSET.
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF-8");
    const QString named = bank::encodingOfCharset(charset.toLatin1());
    if (!named.isEmpty())
        return named;
    // With no usable declaration, the bytes themselves decide.
    return bank::detectEncoding(bytes);
}

// Replaces the five XML entities, nbsp and numeric references such as "&#65;" or "&#x41;" with
// their characters; anything else keeps its '&' as written.
QString decodeEntities(const QString& text)
{
    // Most values hold no '&' and are returned unchanged.
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        // No ';' at all, or a ';' more than ten characters on, means this '&' starts no reference;
        // the '&' is copied and the scan goes on from the next character.
        if (end < 0 || end - i > 10) {
            out += text[i];
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        char32_t code = 0;
        if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name == QLatin1String("nbsp"))
            code = 0xA0;
        else if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        // An unknown name leaves code at 0, and so does a number that does not parse. Zero, values
        // beyond the Unicode range and surrogate codes are not characters, so the '&' is kept
        // literally.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        // Jumping to the ';' decodes each reference only once: "&amp;lt;" gives "&lt;", not "<".
        i = end;
    }
    return out;
}

// One transaction as the tags gave it.
struct Transaction {
    // The 1-based line of the STMTTRN tag, so that an error points at the start of the
    // transaction.
    int line = 0;
    QString posted, amount, name, payee, memo, fitid;
    // Each tag with its value as written, shown as the line text when the date or the amount does
    // not read.
    QString postedTag, amountTag;
};

} // namespace

// Throws StatementError when a date or an amount does not read, when no OFX element appears or
// when no transaction is found.
ReadResult readOfxStatement(const QByteArray& bytes)
{
    ReadResult result;
    Statement& statement = result.statement;
    statement.kind = StatementKind::Ofx;
    // OFX dates have one fixed layout, so the reader never has to ask for a day/month order.
    statement.dateOrder = DateOrder::Undecided;
    const QString text = bank::decodeBytes(bytes, declaredEncoding(bytes));

    QString account;
    bool inTransaction = false;
    Transaction current;
    int line = 1;
    qsizetype lineCounted = 0;
    // Counts newlines only between the last position asked for and this one. The positions passed
    // in only grow, so the text is scanned once in all.
    const auto lineAt = [&](qsizetype position) {
        for (; lineCounted < position; ++lineCounted)
            if (text[lineCounted] == QLatin1Char('\n'))
                ++line;
        return line;
    };
    // Turns the collected Transaction into a StatementLine. It clears inTransaction first, so a
    // closing tag that comes after a transaction already finished does not add that transaction a
    // second time.
    const auto finish = [&] {
        inTransaction = false;
        StatementLine out;
        out.sourceLine = current.line;
        const QString posted = current.posted.trimmed();
        // The bank's calendar date, whatever time and zone follow it.
        if (posted.size() < 8)
            bank::badDate(posted, current.line, current.postedTag);
        // A DTPOSTED such as "20240115120000[-5:EST]" gives 2024-01-15. A shorter value cannot
        // hold a date, and badDate throws StatementError.
        out.date = QDate::fromString(posted.left(8), QStringLiteral("yyyyMMdd"));
        if (!out.date.isValid())
            bank::badDate(posted, current.line, current.postedTag);
        const QString amount = current.amount.trimmed();
        // A comma is the decimal separator only when no dot appears: "-12,50" is read with a
        // comma, "1,234.56" with a dot.
        const QChar decimal = amount.contains(QLatin1Char(',')) && !amount.contains(QLatin1Char('.'))
            ? QLatin1Char(',')
            : QLatin1Char('.');
        bool tooLarge = false;
        const std::optional<budget::Money> value = bank::readAmount(amount, decimal, &tooLarge);
        if (!value)
            bank::badAmount(amount, current.line, current.amountTag, tooLarge);
        // badAmount throws, so value always holds an amount at this point.
        out.amount = *value;
        // NAME is preferred to PAYEE. When both are empty, the memo, flattened to one line, is
        // used as the payee.
        out.payee = bank::singleLine(current.name.isEmpty() ? current.payee : current.name);
        out.memo = bank::severalLines(current.memo);
        if (out.payee.isEmpty())
            out.payee = bank::singleLine(out.memo);
        out.bankId = bank::singleLine(current.fitid);
        // Captured by reference, so each transaction takes the ACCTID read most recently before it
        // finishes.
        out.accountId = account;
        statement.lines << out;
    };

    bool sawOfx = false;
    const qsizetype size = text.size();
    // The scan goes from one '<' to the next; the text between tags is read as the value of the
    // tag before it.
    qsizetype i = text.indexOf(QLatin1Char('<'));
    while (i >= 0 && i < size) {
        // A comment is skipped whole; a comment that never ends stops the scan.
        if (text.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), i);
            i = end < 0 ? -1 : text.indexOf(QLatin1Char('<'), end);
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('>'), i);
        // A '<' with no '>' after it stops the scan; the transactions read so far are kept.
        if (close < 0)
            break;
        QString tag = text.mid(i + 1, close - i - 1).trimmed();
        const int tagLine = lineAt(i);
        qsizetype next = text.indexOf(QLatin1Char('<'), close);
        QString value;
        // CDATA content is taken untrimmed and without entity decoding. A section with no end
        // gives an empty value and stops the scan.
        if (text.mid(next, 9) == QLatin1String("<![CDATA[")) {
            const qsizetype end = text.indexOf(QLatin1String("]]>"), next);
            value = end < 0 ? QString() : text.mid(next + 9, end - next - 9);
            next = end < 0 ? -1 : text.indexOf(QLatin1Char('<'), end);
        } else {
            // The value runs to the next '<' or to the end of the text, which reads closed XML
            // leaves and unclosed SGML leaves alike.
            value = decodeEntities(text.mid(close + 1, (next < 0 ? size : next) - close - 1).trimmed());
        }
        i = next;
        // Processing instructions and declarations carry no statement data; i has already moved
        // past them.
        if (tag.startsWith(QLatin1Char('?')) || tag.startsWith(QLatin1Char('!')))
            continue;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag = tag.mid(1);
        if (tag.endsWith(QLatin1Char('/')))
            tag.chop(1);
        // Attributes and letter case are dropped: "<stmttrn id=1>" becomes STMTTRN.
        tag = tag.section(QLatin1Char(' '), 0, 0).toUpper();
        if (tag == QLatin1String("OFX"))
            sawOfx = true;
        // An opening STMTTRN while another is still open finishes the earlier one first, which is
        // how unclosed SGML transactions end. A closing STMTTRN only finishes the current one.
        if (tag == QLatin1String("STMTTRN")) {
            if (inTransaction)
                finish();
            if (!closing) {
                inTransaction = true;
                current = Transaction();
                current.line = tagLine;
            }
            continue;
        }
        if (closing) {
            // The end of the transaction list, or of the whole OFX element, also finishes a
            // transaction left open.
            if (inTransaction && (tag == QLatin1String("BANKTRANLIST") || tag == QLatin1String("OFX")))
                finish();
            continue;
        }
        // Outside transactions only ACCTID is read; every other tag is passed over.
        if (!inTransaction) {
            if (tag == QLatin1String("ACCTID"))
                account = bank::singleLine(value);
            else if (tag == QLatin1String("BANKTRANLIST") || tag == QLatin1String("STMTRS") ||
                     tag == QLatin1String("CCSTMTRS"))
                continue;
            continue;
        }
        const QString written = QLatin1Char('<') + tag + QLatin1Char('>') + value;
        if (tag == QLatin1String("DTPOSTED")) {
            current.posted = value;
            current.postedTag = written;
        } else if (tag == QLatin1String("TRNAMT")) {
            current.amount = value;
            current.amountTag = written;
        } else if (tag == QLatin1String("NAME")) {
            // Only the first NAME of a transaction counts, while a later PAYEE, MEMO or FITID
            // replaces the earlier one.
            if (current.name.isEmpty())
                current.name = value;
        } else if (tag == QLatin1String("PAYEE")) {
            current.payee = value;
        } else if (tag == QLatin1String("MEMO")) {
            current.memo = value;
        } else if (tag == QLatin1String("FITID")) {
            current.fitid = value;
        }
        // Any other tag (its value included) is passed over.
    }
    // A transaction still open when the text runs out is kept.
    if (inTransaction)
        finish();
    // This is checked after the scan, so a file with no OFX tag fails even when STMTTRN tags were
    // read.
    if (!sawOfx)
        throw StatementError(QStringLiteral("The file is not an OFX statement: it has no OFX element."));
    if (statement.lines.isEmpty())
        throw StatementError(QStringLiteral("The file holds no statement line."));
    return result;
}

} // namespace transfers

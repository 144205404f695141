/*
 * Recognises which kind of bank statement a file holds, hands it to the reader of that kind, and
 * formats the errors those readers throw. readStatement rejects empty files and asks
 * recogniseStatement for the kind, judged from a sample of the content. It then dispatches the
 * same bytes to the CSV, OFX, QIF or CAMT reader.
 */
#include "transfers/BankStatement.h"

#include "transfers/BankText.h"

namespace transfers {

StatementError::StatementError(const QString& reason, int line, const QString& text)
    : std::runtime_error(reason.toStdString()), reason_(reason), line_(line), text_(text)
{
}

QString StatementError::message() const
{
    if (line_ <= 0)
        return reason_;
    return QStringLiteral("Line %1: %2\n\n%3").arg(line_).arg(reason_, text_.left(200));
}

std::optional<StatementKind> recogniseStatement(const QByteArray& bytes)
{
    // A sample is enough; its last character may be cut in two.
    const QByteArray sample = bytes.left(4096);
    // The sample is decoded with the encoding guessed from the sample alone.
    const QString head = bank::decodeBytes(sample, bank::detectEncoding(sample)).trimmed();
    if (head.isEmpty())
        return std::nullopt;
    // OFX markers are looked for anywhere in the sample, so an SGML header before the first tag
    // still counts.
    if (head.contains(QLatin1String("OFXHEADER"), Qt::CaseInsensitive) ||
        head.contains(QLatin1String("<OFX>"), Qt::CaseInsensitive))
        return StatementKind::Ofx;
    // Other XML is taken as CAMT.053 only when it names that statement message; any other XML is
    // not read.
    if (head.startsWith(QLatin1Char('<'))) {
        if (head.contains(QLatin1String("BkToCstmrStmt")) || head.contains(QLatin1String("camt.053")))
            return StatementKind::Camt;
        return std::nullopt;
    }
    if (head.startsWith(QLatin1Char('!'))) {
        // Only the first line is checked for a QIF header.
        const QString first = head.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (first.startsWith(QLatin1String("!Type"), Qt::CaseInsensitive) ||
            first.startsWith(QLatin1String("!Account"), Qt::CaseInsensitive) ||
            first.startsWith(QLatin1String("!Option"), Qt::CaseInsensitive))
            return StatementKind::Qif;
    }
    // Records of QIF without its header line: letter-led lines closed by "^".
    const QStringList lines = head.split(QLatin1Char('\n'));
    // Needs at least two lines, each line but the last non-empty and led by one of these letters,
    // with a lone '^' among them.
    bool allQif = lines.size() > 1, caret = false;
    for (qsizetype i = 0; i + 1 < lines.size() && allQif; ++i) { // the last may be cut
        const QString line = lines[i].trimmed();
        caret = caret || line == QLatin1String("^");
        allQif = !line.isEmpty() && QStringLiteral("DTUPMNLCAS$E^").contains(line.front());
    }
    if (allQif && caret)
        return StatementKind::Qif;
    // Binary data: NUL characters, or control characters beyond a stray few.
    qsizetype controls = 0;
    for (const QChar c : head) {
        if (c == QChar(0))
            return std::nullopt;
        controls += c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\t');
    }
    // More than one control character in ten marks binary data: 101 in 1000 characters is refused,
    // 100 is not.
    if (controls * 10 > head.size())
        return std::nullopt;
    // Any of these delimiters anywhere in the sample makes the text a CSV candidate.
    for (const char delimiter : {',', ';', '\t', '|'})
        if (head.contains(QLatin1Char(delimiter)))
            return StatementKind::Csv;
    return std::nullopt;
}

ReadResult readStatement(const QByteArray& bytes, const ReadOptions& options)
{
    QByteArray body = bytes;
    // The byte-order marks are removed only to judge emptiness. The readers get the bytes with the
    // marks, and decodeBytes drops them for the UTF-8 and UTF-16 encodings.
    for (const char* mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (body.startsWith(mark))
            body = body.mid(qsizetype(qstrlen(mark)));
    // A file holding only whitespace, or only NUL bytes, counts as empty.
    if (body.trimmed().isEmpty() || body.count('\0') == body.size())
        throw StatementError(QStringLiteral("The file is empty."));
    const std::optional<StatementKind> kind = recogniseStatement(bytes);
    if (!kind)
        throw StatementError(QStringLiteral("The file is not a bank statement the program reads (CSV, OFX, QFX, "
                                            "QIF or CAMT.053)."));
    switch (*kind) {
    case StatementKind::Csv:
        return readCsvStatement(bytes, options);
    case StatementKind::Ofx:
        return readOfxStatement(bytes);
    case StatementKind::Qif:
        return readQifStatement(bytes, options);
    case StatementKind::Camt:
        return readCamtStatement(bytes);
    }
    return {};
}

} // namespace transfers

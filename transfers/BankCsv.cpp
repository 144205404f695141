/*
 * Reads a CSV bank statement into a Statement and records the layout it found: encoding,
 * delimiter, header, columns, decimal separator and date order. The bytes are decoded and split
 * into records by splitRecords with the delimiter chooseDelimiter picks, and the usual field count
 * tells table rows from title and total lines. Columns come from a known header word among the
 * first 40 records, else from the values through columnsOfValues, unless the caller's ReadOptions
 * give columns that fit. Dates are parsed into fields first, so day and month order is decided
 * over all of them before any line is built; when it cannot be, the result asks for it instead of
 * holding lines.
 */
#include "transfers/BankStatement.h"

#include "transfers/BankText.h"

#include <algorithm>
#include <map>

namespace transfers {

namespace {

// One parsed record; start and length locate its raw text, which error messages quote.
struct Record {
    QStringList fields;
    int line = 0;           // where it starts, 1-based
    qsizetype start = 0;    // where it is in the text, for messages
    qsizetype length = 0;
};

// Splits `text` into records: fields separated by `delimiter`, a field
// between double quotes may hold the delimiter, line breaks and doubled
// quotes. At most `limit` records when limit > 0.
QList<Record> splitRecords(const QString& text, QChar delimiter, qsizetype limit = 0)
{
    QList<Record> records;
    Record current;
    QString field;
    // quoted is true inside a quoted field; fieldStarted is true once the field holds a character
    // or an opening quote, after which a quote is kept as a plain character.
    bool quoted = false, fieldStarted = false;
    // Counts every line break, those inside quotes too, so each record's line is the one it starts
    // on.
    int line = 1;
    qsizetype recordStart = 0;
    current.line = 1;
    // Closes the record: the field being read becomes its last field, and its span runs from
    // recordStart up to `end`, the position of the break.
    const auto endRecord = [&](qsizetype end) {
        current.fields << field;
        current.start = recordStart;
        current.length = end - recordStart;
        records << current;
        current = Record();
        field.clear();
        fieldStarted = false;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote; a single one ends the
                // quoting, and characters after it up to the delimiter still join the field.
                if (i + 1 < size && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delimiter) {
            current.fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            const qsizetype end = i;
            if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord(end);
            ++line;
            recordStart = i + 1;
            current.line = line;
            // With a limit, splitting stops once that many records have ended at a line break.
            if (limit > 0 && records.size() >= limit)
                return records;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // A last record is added only when some of it was read, so a final line break leaves no empty
    // record after it.
    if (fieldStarted || !field.isEmpty() || !current.fields.isEmpty())
        endRecord(size);
    return records;
}

bool isBlank(const Record& record)
{
    // True when every field is blank after trimming, as for ";;;".
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const QString& field) { return field.trimmed().isEmpty(); });
}

// The most frequent number of fields among records of more than one field.
int usualFieldCount(const QList<Record>& records, int* frequency)
{
    std::map<qsizetype, int> counts;
    // Records of a single field, such as title lines, are left out of the count.
    for (const Record& record : records)
        if (record.fields.size() > 1)
            ++counts[record.fields.size()];
    int best = 0, bestCount = 0;
    // Ties go to the larger field count: five records of 3 fields and five of 4 give 4. With no
    // record of two fields or more the result and its frequency are 0.
    for (const auto& [fields, count] : counts)
        if (count > bestCount || (count == bestCount && fields > best)) {
            best = int(fields);
            bestCount = count;
        }
    if (frequency)
        *frequency = bestCount;
    return best;
}

QChar chooseDelimiter(const QString& sample)
{
    QChar best = QLatin1Char(',');
    int bestScore = -1;
    // Each candidate splits up to the first 200 records and scores how many share the usual field
    // count; the highest score wins and ties keep the earlier candidate in the order ; , tab |.
    // The first score of 0 beats -1, so ';' results when no candidate splits anything.
    for (const char candidate : {';', ',', '\t', '|'}) {
        int frequency = 0;
        usualFieldCount(splitRecords(sample, QLatin1Char(candidate), 200), &frequency);
        if (frequency > bestScore) {
            best = QLatin1Char(candidate);
            bestScore = frequency;
        }
    }
    return best;
}

QString normalizedHeader(const QString& cell)
{
    // Decomposing and dropping non-spacing marks strips accents, so "Empfänger" becomes
    // "empfanger", as the name lists below are written.
    QString text = cell.normalized(QString::NormalizationForm_D).toLower();
    QString plain;
    for (const QChar c : text)
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    // A bracket after the name cuts off what follows it: "Betrag (EUR)" becomes "betrag"; a
    // bracket at the start is kept.
    const qsizetype bracket = plain.indexOf(QLatin1Char('('));
    if (bracket > 0)
        plain.truncate(bracket);
    return bank::singleLine(plain).remove(QLatin1Char('"')).trimmed();
}

bool oneOf(const QString& cell, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&cell](const char* name) { return cell == QLatin1String(name); });
}

bool startsWithOneOf(const QString& cell, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&cell](const char* name) { return cell.startsWith(QLatin1String(name)); });
}

bool containsOneOf(const QString& cell, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&cell](const char* name) { return cell.contains(QLatin1String(name)); });
}

// The columns a header names; date and amounts missing when it is no header.
CsvColumns columnsOfHeader(const QStringList& header)
{
    CsvColumns columns;
    int valueDate = -1;
    QList<int> descriptions;
    for (int i = 0; i < header.size(); ++i) {
        const QString cell = normalizedHeader(header[i]);
        if (cell.isEmpty())
            continue;
        // Only the first column of each kind is taken.
        const auto take = [i](int& column) {
            if (column < 0)
                column = i;
        };
        // The order of the tests decides cells that match several: "debit amount" starts with
        // "debit" and becomes the debit column, and "value date" goes to the value date before its
        // " date" ending could make it the date.
        if (oneOf(cell, {"id", "fitid", "transaction id", "transaktions-id", "reference number", "transaction reference",
                         "bank reference", "ref", "transaction number"}))
            take(columns.id);
        else if (oneOf(cell, {"account", "account number", "iban", "konto", "kontonummer", "auftragskonto", "compte",
                              "numero de compte", "rekening"}))
            take(columns.account);
        else if (startsWithOneOf(cell, {"debit", "withdrawal", "soll", "paid out", "money out", "ausgang"}))
            take(columns.debit);
        else if (startsWithOneOf(cell, {"credit", "deposit", "haben", "paid in", "money in", "eingang"}))
            take(columns.credit);
        else if (startsWithOneOf(cell, {"amount", "betrag", "montant", "importe", "bedrag", "umsatz", "transaction amount",
                                        "importo", "valor"}))
            take(columns.amount);
        else if (containsOneOf(cell, {"valuta", "value date", "wertstellung", "date de valeur", "date valeur"}))
            valueDate = valueDate < 0 ? i : valueDate;
        else if (oneOf(cell, {"date", "datum", "buchungstag", "buchungsdatum", "booking date", "transaction date",
                              "posting date", "posted date", "date posted", "trans. date", "fecha", "data",
                              "date operation", "date de l'operation", "date comptable", "boekdatum",
                              "transaktionsdatum", "posted", "buchung"}) ||
                 cell.endsWith(QLatin1String(" date")))
            take(columns.date);
        else if (containsOneOf(cell, {"payee", "empfanger", "begunstigter", "zahlungspflichtiger", "auftraggeber",
                                      "merchant", "counterparty", "beneficiary", "tegenpartij"}) ||
                 oneOf(cell, {"name", "tiers", "beneficiaire", "name zahlungsbeteiligter"}))
            take(columns.payee);
        else if (oneOf(cell, {"memo", "verwendungszweck", "purpose", "reference", "details", "notes", "note",
                              "buchungstext", "communication", "mitteilung", "omschrijving", "remittance information",
                              "concepto"}))
            take(columns.memo);
        else if (oneOf(cell, {"description", "beschreibung", "libelle", "transaction description", "narrative",
                              "text", "descripcion", "label"}))
            descriptions << i;
    }
    // The value date serves only when no other date column is named.
    if (columns.date < 0)
        columns.date = valueDate;
    // Description columns fill the payee first, then the memo, only where no column named those.
    for (const int description : descriptions) {
        if (columns.payee < 0)
            columns.payee = description;
        else if (columns.memo < 0)
            columns.memo = description;
    }
    return columns;
}

// The highest column index in use, or -1 when none is; a record needs one field more than this.
int widest(const CsvColumns& c)
{
    return std::max({c.date, c.amount, c.debit, c.credit, c.payee, c.memo, c.id, c.account});
}

// Columns found from the values when no header names them: the first that
// holds dates, the last that holds amounts, the widest text for the payee.
std::optional<CsvColumns> columnsOfValues(const QList<Record>& records, int fieldCount)
{
    CsvColumns columns;
    std::vector<int> textLength(std::size_t(fieldCount), 0);
    for (int column = 0; column < fieldCount; ++column) {
        bool allDates = true, allAmounts = true, any = false;
        // Only records with exactly the usual field count are looked at, and blank values are
        // skipped, so a column is judged by the values it holds.
        for (const Record& record : records) {
            if (record.fields.size() != fieldCount)
                continue;
            const QString value = record.fields[column].trimmed();
            if (value.isEmpty())
                continue;
            any = true;
            allDates = allDates && bank::readDateFields(value).has_value();
            // An amount may be written with either decimal separator here; which one the file uses
            // is decided later.
            allAmounts = allAmounts && (bank::readAmount(value, QLatin1Char('.')) || bank::readAmount(value, QLatin1Char(',')));
            textLength[std::size_t(column)] += int(value.size());
        }
        if (!any)
            continue;
        // The first all-date column is the date; a column of all amounts that is not all dates
        // becomes the amount, a later one replacing it, so the last wins. A column taken for
        // either gets a length of -1 and can no longer be the payee.
        if (allDates && columns.date < 0)
            columns.date = column;
        else if (allAmounts && !allDates)
            columns.amount = column;
        else
            continue;
        textLength[std::size_t(column)] = -1;
    }
    if (columns.date < 0 || columns.amount < 0)
        return std::nullopt;
    // The payee is the column holding the most text in total, the first of them on a tie; none
    // when no column has text left.
    const auto longest = std::max_element(textLength.begin(), textLength.end());
    if (*longest > 0)
        columns.payee = int(longest - textLength.begin());
    return columns;
}

QString cell(const Record& record, int column)
{
    // A column of -1, or one past the record's end, reads as empty.
    return column >= 0 && column < record.fields.size() ? record.fields[column] : QString();
}

} // namespace

ReadResult readCsvStatement(const QByteArray& bytes, const ReadOptions& options)
{
    QString text;
    // Quotes a record's raw text for messages; it holds text by reference, so it sees the decoded
    // text assigned below.
    const auto written = [&text](const Record& record) { return text.mid(record.start, record.length); };
    ReadResult result;
    Statement& statement = result.statement;
    statement.kind = StatementKind::Csv;
    CsvLayout& layout = statement.csv;
    layout.encoding = bank::detectEncoding(bytes);
    text = bank::decodeBytes(bytes, layout.encoding);
    if (text.trimmed().isEmpty())
        throw StatementError(QStringLiteral("The file is empty."));
    // The delimiter is chosen from the first 65536 characters and the field count from the first
    // 200 records, bounding the work on large files.
    layout.delimiter = chooseDelimiter(text.left(65536));
    QList<Record> records = splitRecords(text, layout.delimiter);
    const int fieldCount = usualFieldCount(records.mid(0, 200), nullptr);
    if (fieldCount < 2)
        throw StatementError(QStringLiteral("The file has no columns: no date and amount column was found."));

    // The header: the first record among the first ones that names a date
    // and an amount column; title lines above it are left out.
    int header = -1;
    CsvColumns columns;
    // Only the first 40 records are searched, so a header below them is not found.
    for (int i = 0; i < std::min<int>(int(records.size()), 40); ++i) {
        const CsvColumns found = columnsOfHeader(records[i].fields);
        if (found.date >= 0 && found.hasAmounts()) {
            header = i;
            columns = found;
            break;
        }
    }
    int firstData = header + 1;
    if (header < 0) {
        // A header of words the program does not know, or none: the columns
        // are found from the values below it.
        int first = 0;
        // The first record with the usual field count starts the table; a date among its fields
        // makes it data, otherwise it is taken as a header of unknown words and the data start
        // below it.
        while (first < records.size() && records[first].fields.size() != fieldCount)
            ++first;
        const bool firstIsData =
            first < records.size() && std::any_of(records[first].fields.begin(), records[first].fields.end(),
                                                  [](const QString& value) { return bank::readDateFields(value).has_value(); });
        const int dataStart = firstIsData ? first : first + 1;
        const std::optional<CsvColumns> byValues = columnsOfValues(records.mid(dataStart, 200), fieldCount);
        // Without columns found from the values, reading goes on only when the caller gives
        // columns and the table's first record is not data.
        if (!byValues && !(options.columns && !firstIsData))
            throw StatementError(QStringLiteral("No date and amount column was found in the file."));
        if (byValues)
            columns = *byValues;
        header = firstIsData ? -1 : first;
        firstData = dataStart;
    }
    if (header >= 0) {
        layout.headerRecord = header;
        // The header's names are kept, each on one line, in the layout.
        for (const QString& name : records[header].fields)
            layout.header << bank::singleLine(name);
    } else {
        layout.headerRecord = -1;
    }
    // The caller's columns replace the found ones when they name a date and amounts and their
    // widest index stays below the field count or the header's width, whichever is larger; with 5
    // fields, indexes up to 4.
    if (options.columns && options.columns->date >= 0 && options.columns->hasAmounts() &&
        widest(*options.columns) < std::max<int>(fieldCount, int(layout.header.size())))
        columns = *options.columns;
    layout.columns = columns;
    const int needed = widest(columns) + 1;

    QList<const Record*> data;
    QStringList amountTexts;
    std::vector<bank::DateFields> dates;
    // Each date is parsed into fields now and turned into a date later, once the order of day and
    // month is decided; a text that does not parse goes to bank::badDate.
    for (int i = firstData; i < records.size(); ++i) {
        const Record& record = records[i];
        // Blank lines and shorter lines below the table (totals, balances).
        if (isBlank(record) || record.fields.size() < needed || cell(record, columns.date).trimmed().isEmpty())
            continue;
        const QString dateText = cell(record, columns.date).trimmed();
        const std::optional<bank::DateFields> fields = bank::readDateFields(dateText);
        if (!fields)
            bank::badDate(dateText, record.line, written(record));
        dates.push_back(*fields);
        // The texts of every amount column are gathered to decide the decimal separator.
        for (const int column : {columns.amount, columns.debit, columns.credit})
            if (!cell(record, column).trimmed().isEmpty())
                amountTexts << cell(record, column);
        data << &record;
    }
    if (data.isEmpty())
        throw StatementError(QStringLiteral("The file holds no statement line."));

    // When the amounts do not settle the separator, ',' is assumed for ';'-delimited files and '.'
    // for the others.
    layout.decimalSeparator =
        bank::decideDecimalSeparator(amountTexts, layout.delimiter == QLatin1Char(';') ? QLatin1Char(',') : QLatin1Char('.'));
    bool conflict = false;
    // An order the caller gives is used as it is; otherwise it is decided from all the dates.
    DateOrder order = options.dateOrder;
    if (order == DateOrder::Undecided)
        order = bank::decideDateOrder(dates, &conflict);
    if (order == DateOrder::Undecided && !conflict) {
        // When day and month could be read either way and that changes dates, the result is
        // returned without lines, asking for the order and holding up to three date texts to show.
        if (bank::orderMatters(dates)) {
            result.needsDateOrder = true;
            for (int i = 0; i < data.size() && result.ambiguousDates.size() < 3; ++i)
                result.ambiguousDates << cell(*data[i], columns.date).trimmed();
            return result;
        }
        order = DateOrder::DayFirst; // every day equals its month
    }
    if (conflict) // the first day above 12 settles it; a later contrary one fails
        for (const bank::DateFields& fields : dates)
            if (!fields.ordered && (fields.first > 12 || fields.second > 12)) {
                order = fields.first > 12 ? DateOrder::DayFirst : DateOrder::MonthFirst;
                break;
            }
    statement.dateOrder = order;

    statement.lines.reserve(data.size());
    for (int i = 0; i < data.size(); ++i) {
        const Record& record = *data[i];
        StatementLine line;
        line.sourceLine = record.line;
        // A date that is not valid in the chosen order, such as a day-first date whose second
        // field is above 12, goes to bank::badDate.
        line.date = bank::dateOf(dates[std::size_t(i)], order);
        if (!line.date.isValid())
            bank::badDate(cell(record, columns.date).trimmed(), record.line, written(record));
        bool tooLarge = false;
        if (columns.amount >= 0) {
            const QString amount = cell(record, columns.amount);
            const std::optional<budget::Money> value = bank::readAmount(amount, layout.decimalSeparator, &tooLarge);
            if (!value)
                bank::badAmount(amount.trimmed(), record.line, written(record), tooLarge);
            line.amount = *value;
        } else {
            // With separate debit and credit columns each holds a magnitude whatever its written
            // sign: the debit subtracts, the credit adds, and a row with both sums them, so debit
            // 10.00 and credit 3.00 give -7.00.
            const QString debit = cell(record, columns.debit).trimmed();
            const QString credit = cell(record, columns.credit).trimmed();
            if (debit.isEmpty() && credit.isEmpty())
                bank::badAmount(QString(), record.line, written(record), false);
            for (const bool isDebit : {true, false}) {
                const QString& amount = isDebit ? debit : credit;
                if (amount.isEmpty())
                    continue;
                const std::optional<budget::Money> value = bank::readAmount(amount, layout.decimalSeparator, &tooLarge);
                if (!value)
                    bank::badAmount(amount, record.line, written(record), tooLarge);
                const budget::Money magnitude = *value < budget::Money() ? -*value : *value;
                line.amount += isDebit ? -magnitude : magnitude;
            }
        }
        line.payee = bank::singleLine(cell(record, columns.payee));
        line.memo = bank::severalLines(cell(record, columns.memo));
        line.bankId = bank::singleLine(cell(record, columns.id));
        line.accountId = bank::singleLine(cell(record, columns.account));
        // With no payee, the memo's first line stands in for it.
        if (line.payee.isEmpty() && !line.memo.isEmpty())
            line.payee = bank::singleLine(line.memo.section(QLatin1Char('\n'), 0, 0));
        statement.lines << line;
    }
    return result;
}

} // namespace transfers

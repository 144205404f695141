/*
 * Compares bank-statement lines with the budget database and writes the ones the person keeps.
 * classifyLines keys each line by its bank id or by a fingerprint, reads the records that earlier
 * imports left in budgora_bank_lines around the file's dates, and counts which of the rows they
 * wrote still exist. From that each line becomes already imported or erased earlier. Otherwise a
 * new expense may be paired with a hand-entered expense of the same amount, and payee rules then
 * propose a category and store. writeImportRows inserts the budget rows together with their
 * records, rules and remembered mode. The preset functions store CSV column choices keyed by the
 * file's header.
 */
#include "transfers/BankMatching.h"

#include "budget/NameRules.h"
#include "transfers/BankText.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <map>

namespace transfers {

namespace {

using budget::Money;
using Query = budget::Statement;

// Both the margin of dates read around the file and the largest day gap of a possible match.
constexpr int MatchDays = 3;
// The store and description lengths used when text is cut to fit the budget's columns.
constexpr int StoreLength = 50;
constexpr int DescriptionLength = 255;

QString dateText(QDate date) { return date.toString(Qt::ISODate); }

// Keys built from this ignore case and whatever bank::singleLine flattens.
QString folded(const QString& text) { return bank::singleLine(text).toCaseFolded(); }

// The payee as the rules know it.
QString ruleKey(const QString& payee) { return folded(payee); }

// A line with a bank id is keyed by account, id, date and amount in units; without one it falls
// back to its fingerprint. The prefixes keep the two kinds apart, and the 0x1f separator keeps the
// fields from running together.
QString lineKey(const StatementLine& line, const QString& fingerprint)
{
    if (line.bankId.isEmpty())
        return QStringLiteral("f:") + fingerprint;
    return QStringLiteral("i:%1\x1f%2\x1f%3\x1f%4")
        .arg(line.accountId, line.bankId, dateText(line.date))
        .arg(line.amount.units());
}

// The bank tables are optional; the readers return nothing when one is absent.
bool hasTable(const budget::Database& db, const char* name)
{
    Query statement = db.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
    statement.bind(1, QString::fromLatin1(name));
    return statement.next();
}

// A line an earlier import wrote, with the row it became.
struct Record {
    QString key;
    QDate date;
    Money amount; // the line's, signed
    bool expense = true;
    QString category, mode, description, store;
    // Set by markAlive: whether the budget row this record wrote still exists.
    bool alive = false;

    // The written row's values, for counting identical ones.
    QString rowKey() const
    {
        // Two records with equal keys wrote rows that the budget cannot tell apart; markAlive
        // counts them together.
        return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6\x1f%7")
            .arg(expense ? QLatin1Char('e') : QLatin1Char('i'))
            .arg(dateText(date))
            .arg(amount.units())
            .arg(category, mode, description, store);
    }
};

// Budget rows hold amounts without sign, while statement lines and records keep it.
Money magnitude(Money amount) { return amount < Money() ? -amount : amount; }

QList<Record> recordsBetween(const budget::Database& db, QDate from, QDate to)
{
    QList<Record> records;
    if (!hasTable(db, "budgora_bank_lines"))
        return records;
    Query statement = db.prepare(QStringLiteral(
        "SELECT account, bank_id, fingerprint, date, amount, kind, category, mode, description, store "
        "FROM budgora_bank_lines WHERE date BETWEEN ?1 AND ?2"));
    statement.bindAll(dateText(from), dateText(to));
    while (statement.next()) {
        StatementLine line;
        line.accountId = statement.text(0);
        line.bankId = statement.text(1);
        line.date = QDate::fromString(statement.text(3), Qt::ISODate);
        line.amount = Money::fromUnits(statement.integer(4));
        Record record;
        // Built the same way as in classifyLines, so records and file lines compare by key; the
        // stored fingerprint only matters when the bank id is empty.
        record.key = lineKey(line, statement.text(2));
        record.date = line.date;
        record.amount = line.amount;
        record.expense = statement.text(5) == QLatin1String("expense");
        record.category = statement.text(6);
        record.mode = statement.text(7);
        record.description = statement.text(8);
        record.store = statement.text(9);
        records << record;
    }
    return records;
}

// How many rows of the budget hold exactly the values a record wrote.
qint64 rowsLike(Query& expenses, Query& incomes, const Record& record)
{
    // The two prepared statements are reused for every group, so each is reset before rebinding.
    Query& query = record.expense ? expenses : incomes;
    query.reset();
    if (record.expense)
        query.bindAll(dateText(record.date), magnitude(record.amount), record.category, record.mode);
    else
        query.bindAll(dateText(record.date), magnitude(record.amount), record.store);
    // Empty texts bind as NULL and match with IS, as writeImportRows stores them; the description
    // is parameter 5 for expenses and 4 for incomes, whose third parameter is the source kept in
    // the store field.
    query.bind(record.expense ? 5 : 4, record.description.isEmpty() ? std::optional<QString>() : record.description);
    if (record.expense)
        query.bind(6, record.store.isEmpty() ? std::optional<QString>() : record.store);
    // count(*) always yields one row, so next is not checked.
    query.next();
    return query.integer(0);
}

// Marks the records whose row is still in the budget: of n identical
// records, as many as the budget holds identical rows.
void markAlive(const budget::Database& db, QList<Record*>& records)
{
    Query expenses = db.prepare(QStringLiteral(
        "SELECT count(*) FROM \"Dépenses\" WHERE \"DateAchat\" = ?1 AND \"Montant\" = ?2 AND \"Catégorie\" = ?3 "
        "AND \"ModePaiement\" = ?4 AND \"Description\" IS ?5 AND \"Commerce\" IS ?6"));
    Query incomes = db.prepare(QStringLiteral(
        "SELECT count(*) FROM \"Revenus\" WHERE \"DateRevenus\" = ?1 AND \"Montant\" = ?2 AND \"Source\" = ?3 "
        "AND \"Description\" IS ?4"));
    QHash<QString, QList<Record*>> byRow;
    for (Record* record : records)
        byRow[record->rowKey()] << record;
    for (auto it = byRow.begin(); it != byRow.end(); ++it) {
        // Every record of a group has the same row key, so the first one stands for the group.
        const qint64 rows = rowsLike(expenses, incomes, *it.value().first());
        for (qsizetype i = 0; i < it.value().size(); ++i)
            it.value()[i]->alive = i < rows;
    }
}

// A larger page cache while many rows go into the expense indexes, at
// places spread over a large budget; the connection's own size afterwards.
class WriteCache {
public:
    // A negative cache_size is in kibibytes in SQLite, so -65536 gives 64 MiB; the previous value
    // is read first so the destructor can restore it.
    explicit WriteCache(budget::Database& db) : db_(db)
    {
        Query current = db.prepare(QStringLiteral("PRAGMA cache_size"));
        current.next();
        previous_ = current.integer(0);
        db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    WriteCache(const WriteCache&) = delete;
    WriteCache& operator=(const WriteCache&) = delete;
    // A destructor must not throw, so a failure to restore is swallowed.
    ~WriteCache()
    {
        try {
            db_.exec(QStringLiteral("PRAGMA cache_size = %1").arg(previous_));
        } catch (const budget::DbError&) {
            // The cache stays larger; nothing else depends on it.
        }
    }

private:
    budget::Database& db_;
    qint64 previous_ = 0;
};

} // namespace

// Built from account, date, amount in units, and payee and memo after folding, so differences of
// case do not change it; the result is the first 32 hexadecimal digits of a SHA-256.
QString lineFingerprint(const StatementLine& line)
{
    const QString content = QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5")
                                .arg(line.accountId, dateText(line.date))
                                .arg(line.amount.units())
                                .arg(folded(line.payee), folded(line.memo));
    return QString::fromLatin1(QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// An empty file returns at once without touching the database.
QList<ClassifiedLine> classifyLines(const budget::Database& db, const QList<StatementLine>& lines)
{
    QList<ClassifiedLine> classified;
    if (lines.isEmpty())
        return classified;
    classified.reserve(lines.size());
    QDate first = lines.first().date, last = first;
    QStringList keys;
    keys.reserve(lines.size());
    for (const StatementLine& line : lines) {
        ClassifiedLine item;
        item.line = line;
        item.fingerprint = lineFingerprint(line);
        keys << lineKey(line, item.fingerprint);
        classified << item;
        first = std::min(first, line.date);
        last = std::max(last, line.date);
    }
    // Lines from day 10 to day 20 read records and expenses from day 7 to day 23.
    const QDate from = first.addDays(-MatchDays), to = last.addDays(MatchDays);

    // Earlier imports of the same lines.
    QList<Record> records = recordsBetween(db, from, to);
    // Only records whose key appears in the file take part in the alive count.
    const QSet<QString> fileKeys(keys.begin(), keys.end());
    QHash<QString, QList<Record*>> byKey;
    QList<Record*> concerned;
    for (Record& record : records)
        if (fileKeys.contains(record.key)) {
            byKey[record.key] << &record;
            concerned << &record;
        }
    markAlive(db, concerned);
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < classified.size(); ++i) {
        // occurrence numbers repeated keys in the file. With two identical lines, one alive record
        // and one dead one, the first line is already imported (0 < 1) and the second erased
        // earlier (1 < 2); a third line keeps its class.
        const int occurrence = seen[keys[i]]++;
        const QList<Record*> earlier = byKey.value(keys[i]);
        const auto alive = std::count_if(earlier.begin(), earlier.end(), [](const Record* r) { return r->alive; });
        if (occurrence < alive)
            classified[i].lineClass = LineClass::AlreadyImported;
        else if (occurrence < earlier.size())
            classified[i].lineClass = LineClass::ErasedEarlier;
    }

    // Expenses entered by hand: those of the dates around that no import wrote.
    QHash<QString, int> importedRows;
    // Counts the import-written expense rows per date and unsigned amount, from all records in the
    // range, so that those rows are not taken for hand-entered ones below.
    for (const Record& record : records)
        if (record.expense)
            ++importedRows[QStringLiteral("%1\x1f%2").arg(dateText(record.date)).arg(magnitude(record.amount).units())];
    std::map<qint64, QList<MatchedExpense>> byAmount;
    Query expenses = db.prepare(QStringLiteral(
        "SELECT \"DateAchat\", \"Montant\", \"Catégorie\", \"ModePaiement\", \"Description\", \"Commerce\" "
        "FROM \"Dépenses\" WHERE \"DateAchat\" BETWEEN ?1 AND ?2"));
    expenses.bindAll(dateText(from), dateText(to));
    // Only the amounts of new expense lines can match: the other rows are
    // passed over before their texts are read.
    QSet<qint64> wanted;
    for (const ClassifiedLine& item : classified)
        if (item.lineClass == LineClass::New && item.isExpense())
            wanted.insert(magnitude(item.line.amount).units());
    while (expenses.next()) {
        if (!wanted.contains(expenses.integer(1)))
            continue;
        MatchedExpense expense{QDate::fromString(expenses.text(0), Qt::ISODate), Money::fromUnits(expenses.integer(1)),
                               expenses.text(2), expenses.text(3), expenses.text(4), expenses.text(5)};
        // The reference creates a zero entry when none exists; each import-written row consumes
        // one budget row of the same date and amount.
        int& imported = importedRows[QStringLiteral("%1\x1f%2").arg(expenses.text(0)).arg(expense.amount.units())];
        if (imported > 0) {
            --imported;
            continue;
        }
        // The std::map groups candidates by amount in units for the lookup below.
        byAmount[expense.amount.units()] << expense;
    }
    for (ClassifiedLine& item : classified) {
        if (item.lineClass != LineClass::New || !item.isExpense())
            continue;
        auto found = byAmount.find(magnitude(item.line.amount).units());
        if (found == byAmount.end())
            continue;
        QList<MatchedExpense>& candidates = found->second;
        qsizetype best = -1;
        // The nearest candidate within MatchDays wins; on a tie the strict comparison keeps the
        // earlier one, so for a line on day 12, candidates on days 10 and 14 both at two days give
        // the day 10 one.
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            const qint64 gap = std::abs(candidates[c].date.daysTo(item.line.date));
            if (gap <= MatchDays && (best < 0 || gap < std::abs(candidates[best].date.daysTo(item.line.date))))
                best = c;
        }
        if (best < 0)
            continue;
        item.lineClass = LineClass::PossibleMatch;
        // takeAt removes the candidate, so one hand-entered expense matches at most one line.
        item.match = candidates.takeAt(best);
    }

    // Proposals from the rules learned.
    if (hasTable(db, "budgora_bank_rules")) {
        QHash<QString, std::pair<QString, QString>> rules;
        Query statement = db.prepare(QStringLiteral("SELECT payee, category, store FROM budgora_bank_rules"));
        while (statement.next())
            rules.insert(statement.text(0), {statement.text(1), statement.text(2)});
        for (ClassifiedLine& item : classified) {
            const auto rule = rules.constFind(ruleKey(item.line.payee));
            if (rule != rules.constEnd()) {
                item.proposedCategory = rule->first;
                item.proposedStore = rule->second;
            }
        }
    }
    return classified;
}

// Flattened to one line, cut to StoreLength characters, then trimmed.
QString storeOfPayee(const QString& payee)
{
    return budget::firstCharacters(bank::singleLine(payee), StoreLength).trimmed();
}

// The payee stands in when the memo is empty.
QString descriptionOfMemo(const QString& memo, const QString& payee)
{
    const QString text = memo.isEmpty() ? payee : memo;
    return budget::firstCharacters(bank::severalLines(text), DescriptionLength).trimmed();
}

// The statements are prepared once and reset for each row.
ImportCounts writeImportRows(budget::Database& db, const ImportChoices& choices)
{
    ImportCounts counts;
    // The larger cache lasts until this function returns.
    const WriteCache cache(db);
    Query expense = db.prepare(QStringLiteral(
        "INSERT INTO \"Dépenses\" (\"Catégorie\", \"DateAchat\", \"Montant\", \"ModePaiement\", \"Description\", "
        "\"Commerce\", \"Ville\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULL)"));
    Query income = db.prepare(QStringLiteral(
        "INSERT INTO \"Revenus\" (\"Source\", \"Description\", \"DateRevenus\", \"Montant\") VALUES (?1, ?2, ?3, ?4)"));
    Query record = db.prepare(QStringLiteral(
        "INSERT INTO budgora_bank_lines (account, bank_id, fingerprint, date, amount, kind, category, mode, "
        "description, store) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    // The record of an erased row gives way to the record of the new one.
    Query forget = db.prepare(QStringLiteral(
        "DELETE FROM budgora_bank_lines WHERE rowid = (SELECT r.rowid FROM budgora_bank_lines AS r "
        "WHERE r.account = ?1 AND r.bank_id = ?2 AND (r.bank_id <> '' OR r.fingerprint = ?3) AND r.date = ?4 "
        "AND r.amount = ?5 "
        "AND NOT EXISTS (SELECT 1 FROM \"Dépenses\" AS e WHERE r.kind = 'expense' AND e.\"DateAchat\" = r.date "
        "AND e.\"Montant\" = abs(r.amount) AND e.\"Catégorie\" = r.category AND e.\"ModePaiement\" = r.mode "
        "AND e.\"Description\" IS r.description AND e.\"Commerce\" IS r.store) "
        "AND NOT EXISTS (SELECT 1 FROM \"Revenus\" AS i WHERE r.kind = 'income' AND i.\"DateRevenus\" = r.date "
        "AND i.\"Montant\" = abs(r.amount) AND i.\"Source\" = r.store AND i.\"Description\" IS r.description) "
        "LIMIT 1)"));
    Query rule = db.prepare(QStringLiteral(
        "INSERT INTO budgora_bank_rules (payee, category, store) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(payee) DO UPDATE SET category = excluded.category, store = excluded.store"));
    const auto optional = [](const QString& text) { return text.isEmpty() ? std::optional<QString>() : text; };

    for (const ImportRow& row : choices.rows) {
        const StatementLine& line = row.line.line;
        const Money amount = magnitude(line.amount);
        const QString date = dateText(line.date);
        // The edited description and store are normalised and cut again here, so what is stored
        // fits the columns.
        const QString description = budget::firstCharacters(bank::severalLines(row.description), DescriptionLength);
        const QString store = storeOfPayee(row.store);
        // An erased-earlier line first drops one record whose row no longer exists, by bank id, or
        // by fingerprint when the id is empty, so the new record replaces it instead of adding to
        // it.
        if (row.line.lineClass == LineClass::ErasedEarlier) {
            forget.reset();
            // The record stores the signed amount, so the signed units are bound here.
            forget.bindAll(line.accountId, line.bankId, row.line.fingerprint, date, qint64(line.amount.units()));
            forget.run();
        }
        record.reset();
        if (row.line.isExpense()) {
            expense.reset();
            // Empty description and store are stored as NULL, matching the IS comparisons in
            // rowsLike.
            expense.bindAll(row.category, date, amount, choices.mode, optional(description), optional(store));
            expense.run();
            record.bindAll(line.accountId, line.bankId, row.line.fingerprint, date, qint64(line.amount.units()),
                           QStringLiteral("expense"), row.category, choices.mode, optional(description),
                           optional(store));
            ++counts.expenses;
            // A later row of the same payee overwrites the rule an earlier one wrote, through ON
            // CONFLICT.
            if (!line.payee.isEmpty()) {
                rule.reset();
                rule.bindAll(ruleKey(line.payee), row.category, optional(store));
                rule.run();
            }
        } else {
            // The record keeps the source in its store field, which is what rowsLike compares with
            // Source.
            const QString source = store.isEmpty() ? QStringLiteral("Bank statement") : store;
            income.reset();
            income.bindAll(source, optional(description), date, amount);
            income.run();
            record.bindAll(line.accountId, line.bankId, row.line.fingerprint, date, qint64(line.amount.units()),
                           QStringLiteral("income"), std::optional<QString>(), std::optional<QString>(),
                           optional(description), source);
            ++counts.incomes;
        }
        record.run();
    }
    // The mode is only remembered for the account when some expense used it.
    if (!choices.mode.isEmpty() && counts.expenses > 0)
        db.prepare(QStringLiteral("INSERT INTO budgora_bank_accounts (account, mode) VALUES (?1, ?2) "
                                  "ON CONFLICT(account) DO UPDATE SET mode = excluded.mode"))
            .bindAll(choices.account, choices.mode)
            .run();
    return counts;
}

// Empty when the table or the account's row is missing.
QString rememberedMode(const budget::Database& db, const QString& account)
{
    if (!hasTable(db, "budgora_bank_accounts"))
        return {};
    Query statement = db.prepare(QStringLiteral("SELECT mode FROM budgora_bank_accounts WHERE account = ?1"));
    statement.bind(1, account);
    return statement.next() ? statement.text(0) : QString();
}

// Cells are folded and joined with 0x1f, so headers differing only in case find the same preset.
QString presetHeaderKey(const QStringList& header)
{
    QStringList cells;
    for (const QString& cell : header)
        cells << folded(cell);
    return cells.join(QLatin1Char('\x1f'));
}

namespace {

// Yields a text such as date=0;amount=2;debit=-1;..., which columnsOfText reads back.
QString columnsText(const CsvColumns& c)
{
    return QStringLiteral("date=%1;amount=%2;debit=%3;credit=%4;payee=%5;memo=%6;id=%7;account=%8")
        .arg(c.date)
        .arg(c.amount)
        .arg(c.debit)
        .arg(c.credit)
        .arg(c.payee)
        .arg(c.memo)
        .arg(c.id)
        .arg(c.account);
}

// An unknown key, a value that is not an integer, or one outside -1 to 1000 rejects the whole
// text; keys that are absent keep CsvColumns' defaults, and a date and amounts are still required.
std::optional<CsvColumns> columnsOfText(const QString& text)
{
    CsvColumns c;
    std::map<QString, int*> fields = {{QStringLiteral("date"), &c.date},   {QStringLiteral("amount"), &c.amount},
                                      {QStringLiteral("debit"), &c.debit}, {QStringLiteral("credit"), &c.credit},
                                      {QStringLiteral("payee"), &c.payee}, {QStringLiteral("memo"), &c.memo},
                                      {QStringLiteral("id"), &c.id},       {QStringLiteral("account"), &c.account}};
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const auto field = fields.find(part.section(QLatin1Char('='), 0, 0));
        bool ok = false;
        // section from index 1 takes everything after the first '='.
        const int value = part.section(QLatin1Char('='), 1).toInt(&ok);
        if (field == fields.end() || !ok || value < -1 || value > 1000)
            return std::nullopt;
        *field->second = value;
    }
    if (c.date < 0 || !c.hasAmounts())
        return std::nullopt;
    return c;
}

} // namespace

// Gives nothing when the table is missing, no preset has this header, or its stored text does not
// read.
std::optional<CsvPreset> presetForHeader(const budget::Database& db, const QStringList& header)
{
    if (!hasTable(db, "budgora_bank_presets"))
        return std::nullopt;
    Query statement = db.prepare(QStringLiteral("SELECT name, columns FROM budgora_bank_presets WHERE header = ?1"));
    statement.bind(1, presetHeaderKey(header));
    if (!statement.next())
        return std::nullopt;
    const std::optional<CsvColumns> columns = columnsOfText(statement.text(1));
    if (!columns)
        return std::nullopt;
    return CsvPreset{statement.text(0), *columns};
}

void savePreset(const budget::Database& db, const QString& name, const QStringList& header, const CsvColumns& columns)
{
    const QString key = presetHeaderKey(header);
    // Deleting by name or by header first keeps each name and each header tied to at most one
    // preset.
    db.prepare(QStringLiteral("DELETE FROM budgora_bank_presets WHERE name = ?1 OR header = ?2")).bindAll(name, key).run();
    db.prepare(QStringLiteral("INSERT INTO budgora_bank_presets (name, header, columns) VALUES (?1, ?2, ?3)"))
        .bindAll(name, key, columnsText(columns))
        .run();
}

} // namespace transfers

#include "budget/ExpenseSearch.h"

#include "budget/PageCache.h"
#include "budget/Schema.h"
#include "budget/TextFunctions.h"
#include "budget/UndoJournal.h"

#include <QJsonArray>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace budget {

namespace {

using Value = std::variant<QString, qint64>;

// The conditions of a query (column names are the program's own, every value
// a bound parameter) and their values in parameter order, numbered from
// `firstParameter`.
struct Filter {
    int firstParameter = 1;
    QStringList conditions;
    std::vector<Value> values;

    void add(const QString& condition, std::vector<Value> conditionValues)
    {
        QString numbered = condition;
        for (std::size_t i = 0; i < conditionValues.size(); ++i)
            numbered = numbered.arg(firstParameter + int(values.size() + i));
        conditions << numbered;
        for (Value& value : conditionValues)
            values.push_back(std::move(value));
    }

    QString where() const
    {
        return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }

    void bindTo(Statement& statement) const
    {
        int index = firstParameter;
        for (const Value& value : values)
            std::visit([&](const auto& v) { statement.bind(index++, v); }, value);
    }
};

// A name field compared as the program compares names (letter case
// ignored), whatever collation the file declares on it.
QString byName(const QString& field)
{
    return field + QStringLiteral(" COLLATE ") + QString::fromLatin1(NameCollation);
}

QString namesAsJson(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

// Dates, amounts and keywords: what the lists of names are found under.
Filter baseFilter(const ExpenseQuery& query, int firstParameter = 1)
{
    Filter filter;
    filter.firstParameter = firstParameter;
    if (query.from)
        filter.add(QStringLiteral("DateAchat >= ?%1"), {storedDate(*query.from)});
    if (query.to)
        filter.add(QStringLiteral("DateAchat <= ?%1"), {storedDate(*query.to)});
    if (query.amounts)
        filter.add(QStringLiteral("Montant >= ?%1 AND Montant <= ?%2"),
                   {qint64(query.amounts->lowest.units()), qint64(query.amounts->highest.units())});
    // The engine cannot know how few rows a keyword finds; told that it is
    // few, it reads the expenses once instead of walking an index.
    const auto keyword = [&](const char* field, const QString& text) {
        if (!text.isEmpty())
            filter.add(QStringLiteral("likelihood(%1(\"%2\", ?%3), 0.01)")
                           .arg(QString::fromLatin1(ContainsFunction), QString::fromLatin1(field), QStringLiteral("%1")),
                       {text});
    };
    keyword("Description", query.descriptionKeyword);
    keyword("Commerce", query.storeKeyword);
    keyword("Ville", query.cityKeyword);
    return filter;
}

Filter fullFilter(const ExpenseQuery& query)
{
    Filter filter = baseFilter(query);
    // The names compare as the program compares them; on its own budgets
    // that is the fields' collation, so their indexes still serve.
    const QString category = QStringLiteral("\"Catégorie\"");
    const QString listed = byName(category) + QStringLiteral(" IN (SELECT value FROM json_each(?%1))");
    const QString without = category + QStringLiteral(" IS NULL");
    if (!query.categories.isEmpty() && query.withoutCategory)
        filter.add(QStringLiteral("(%1 OR %2)").arg(listed, without), {namesAsJson(query.categories)});
    else if (!query.categories.isEmpty())
        filter.add(listed, {namesAsJson(query.categories)});
    else if (query.withoutCategory)
        filter.add(without, {});
    if (!query.modes.isEmpty())
        filter.add(byName(QStringLiteral("ModePaiement")) + QStringLiteral(" IN (SELECT value FROM json_each(?%1))"),
                   {namesAsJson(query.modes)});
    return filter;
}

// The stored field that holds what `order` orders by.
QString orderField(ResultOrder order)
{
    switch (order) {
    case ResultOrder::Amount:
        return QStringLiteral("Montant");
    case ResultOrder::Category:
        return QStringLiteral("\"Catégorie\"");
    case ResultOrder::City:
        return QStringLiteral("Ville");
    case ResultOrder::Description:
        return QStringLiteral("Description");
    case ResultOrder::Mode:
        return QStringLiteral("ModePaiement");
    case ResultOrder::Store:
        return QStringLiteral("Commerce");
    case ResultOrder::PurchaseDate:
        break;
    }
    return QStringLiteral("DateAchat");
}

// Texts are ordered as a person reads them, whatever the field's collation.
QString orderColumn(ResultOrder order)
{
    if (order == ResultOrder::Amount || order == ResultOrder::PurchaseDate)
        return orderField(order);
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(ReadingKeyFunction), orderField(order));
}

// Whether an index led by `field` orders it as the program compares names.
bool hasNameIndexLedBy(const Database& db, const QString& field)
{
    Statement statement = db.prepare(QStringLiteral(
        "SELECT 1 FROM pragma_index_list('Dépenses') AS list, pragma_index_xinfo(list.name) AS info "
        "WHERE info.seqno = 0 AND info.name = ?1 AND info.coll = ?2 AND list.partial = 0"));
    statement.bindAll(field, QString::fromLatin1(NameCollation));
    return statement.next();
}

bool hasKeywords(const ExpenseQuery& query)
{
    return !query.descriptionKeyword.isEmpty() || !query.storeKeyword.isEmpty() || !query.cityKeyword.isEmpty();
}

// The distinct values of a name field under the criteria, leaping through an
// index led by the field from one name to the next (names that differ only
// in letter case are one) and asking whether each has an expense under the
// criteria: a few index seeks per name.
QStringList leapThroughNames(const Database& db, const QString& field, const ExpenseQuery& query)
{
    const QString column = byName(QStringLiteral("\"%1\"").arg(field));
    Statement nextName = db.prepare(QStringLiteral("SELECT min(%1) FROM \"Dépenses\" WHERE %1 > ?1").arg(column));
    Statement firstName = db.prepare(QStringLiteral("SELECT min(%1) FROM \"Dépenses\"").arg(column));
    // The name is parameter 1, the criteria follow it.
    const Filter criteria = baseFilter(query, 2);
    QStringList conditions = criteria.conditions;
    conditions.prepend(column + QStringLiteral(" = ?1"));
    Statement used = db.prepare(QStringLiteral("SELECT 1 FROM \"Dépenses\" WHERE %1 LIMIT 1")
                                    .arg(conditions.join(QStringLiteral(" AND "))));
    QStringList names;
    std::optional<QString> previous;
    for (;;) {
        Statement& step = previous ? nextName : firstName;
        step.reset();
        if (previous)
            step.bind(1, *previous);
        if (!step.next() || step.isNull(0))
            return names;
        previous = step.text(0);
        used.reset();
        used.bind(1, *previous);
        criteria.bindTo(used);
        if (used.next())
            names << *previous;
    }
}

} // namespace

Money SearchStatistics::average() const
{
    if (count == 0)
        return Money();
    return total.scaledToCents(1, count);
}

namespace {

// Where each run of equal purchase dates begins, the dates compared as the
// engine holds them.
class DateRuns {
public:
    // True when the row's date differs from the run's: a new run begins.
    bool beginsRun(const Statement& statement, int column)
    {
        // One read of the engine's bytes per row: they come without a
        // pointer only for Null (or a value the engine could not convert),
        // and only then is the type asked.
        const QByteArrayView date = statement.textBytes(column);
        const bool isNull = date.data() == nullptr && statement.isNull(column);
        if (started_ && isNull == isNull_ && date.size() == date_.size()
            && (date.isEmpty() || std::memcmp(date.data(), date_.constData(), std::size_t(date.size())) == 0))
            return false;
        started_ = true;
        isNull_ = isNull;
        date_ = date.toByteArray();
        return true;
    }

private:
    bool started_ = false;
    bool isNull_ = false;
    QByteArray date_;
};

void count(SearchStatistics& statistics, Money amount)
{
    if (statistics.count == 0 || amount < statistics.minimum)
        statistics.minimum = amount;
    if (statistics.count == 0 || amount > statistics.maximum)
        statistics.maximum = amount;
    statistics.total += amount;
    ++statistics.count;
}

// In date order the date index is read in its own order, which puts equal
// dates by amount; each run of equal dates is then put in rowid order in
// memory, instead of the engine sorting every row found.
SearchResult searchInDateOrder(const Database& db, const ExpenseQuery& query, const Filter& filter)
{
    Statement statement =
        db.prepare(QStringLiteral("SELECT rowid, Montant, DateAchat FROM \"Dépenses\"%1 ORDER BY DateAchat %2")
                       .arg(filter.where(), query.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    filter.bindTo(statement);
    SearchResult result;
    DateRuns runs;
    std::size_t runStart = 0;
    const auto orderRun = [&result, &runStart, &query] {
        const auto begin = result.rowids.begin() + std::ptrdiff_t(runStart);
        if (query.ascending)
            std::sort(begin, result.rowids.end());
        else
            std::sort(begin, result.rowids.end(), std::greater<>());
    };
    while (statement.next()) {
        if (runs.beginsRun(statement, 2)) {
            orderRun();
            runStart = result.rowids.size();
        }
        result.rowids.push_back(statement.integer(0));
        count(result.statistics, statement.money(1));
    }
    orderRun();
    return result;
}

// Past this many different texts in the sorted field, the engine sorts:
// ranking them in memory would hold them all.
constexpr qsizetype MostTextsRankedInMemory = 100000;

// Sorts non-negative keys by the bits in which they differ, eleven at a
// time: a few counting passes over the keys instead of a comparison sort,
// with a buffer of their size.
void sortKeys(std::vector<qint64>& keys)
{
    constexpr std::size_t FewKeys = 4096;
    if (keys.size() < FewKeys) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    quint64 differing = 0;
    const quint64 first = quint64(keys.front());
    for (const qint64 key : keys)
        differing |= quint64(key) ^ first;
    constexpr int DigitBits = 11;
    constexpr quint64 DigitMask = (quint64(1) << DigitBits) - 1;
    const int bits = std::bit_width(differing);
    const auto buffer = std::make_unique_for_overwrite<qint64[]>(keys.size());
    qint64* from = keys.data();
    qint64* to = buffer.get();
    const std::size_t size = keys.size();
    for (int shift = 0; shift < bits; shift += DigitBits) {
        std::array<std::size_t, DigitMask + 1> place{};
        for (std::size_t i = 0; i < size; ++i)
            ++place[(quint64(from[i]) >> shift) & DigitMask];
        std::size_t next = 0;
        for (std::size_t& count : place)
            next += std::exchange(count, next);
        for (std::size_t i = 0; i < size; ++i)
            to[place[(quint64(from[i]) >> shift) & DigitMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys.data())
        std::copy(from, from + size, keys.data());
}

// The rows of an in-memory sort as (rank, rowid), Null ranks first. While
// they fit, each row is one non-negative 64-bit key, its rank above its
// rowid: the keys sort as the pairs do, in half the memory, and become the
// rowids in place. A rank or rowid that does not fit (amounts beyond
// hundreds of millions, a rowid above the table's largest when the search
// began) turns the rows into pairs.
class RankedRows {
public:
    explicit RankedRows(qint64 largestRowid)
        : rowidBits_(std::bit_width(quint64(std::max<qint64>(largestRowid, 0)))),
          packed_(rowidBits_ <= 40)
    {
        if (packed_)
            bias_ = qint64(1) << (62 - rowidBits_);
    }

    void add(std::optional<qint64> rank, qint64 rowid)
    {
        if (packed_) {
            if (rowid >= 0 && rowid < (qint64(1) << rowidBits_) && (!rank || (*rank > -bias_ && *rank < bias_))) {
                keys_.push_back(((rank ? *rank + bias_ : 0) << rowidBits_) | rowid);
                return;
            }
            unpack();
        }
        pairs_.emplace_back(rank ? *rank : NullRank, rowid);
    }

    // Gives each rank r (not Null) the rank newRank[r].
    void rerank(const std::vector<qint64>& newRank)
    {
        if (!packed_) {
            for (auto& pair : pairs_)
                if (pair.first != NullRank)
                    pair.first = newRank[std::size_t(pair.first)];
            return;
        }
        const qint64 rowidMask = (qint64(1) << rowidBits_) - 1;
        for (qint64& key : keys_) {
            const qint64 field = key >> rowidBits_;
            if (field != 0)
                key = ((newRank[std::size_t(field - bias_)] + bias_) << rowidBits_) | (key & rowidMask);
        }
    }

    // The rowids by rank, then rowid; descending reverses the whole order.
    std::vector<qint64> sortedRowids(bool ascending)
    {
        std::vector<qint64> rowids;
        if (packed_) {
            sortKeys(keys_);
            if (!ascending)
                std::reverse(keys_.begin(), keys_.end());
            const qint64 rowidMask = (qint64(1) << rowidBits_) - 1;
            for (qint64& key : keys_)
                key &= rowidMask;
            rowids = std::move(keys_);
        } else {
            std::sort(pairs_.begin(), pairs_.end());
            if (!ascending)
                std::reverse(pairs_.begin(), pairs_.end());
            rowids.reserve(pairs_.size());
            for (const auto& pair : pairs_)
                rowids.push_back(pair.second);
        }
        return rowids;
    }

private:
    static constexpr qint64 NullRank = std::numeric_limits<qint64>::min();

    void unpack()
    {
        packed_ = false;
        pairs_.reserve(keys_.size() + 1);
        const qint64 rowidMask = (qint64(1) << rowidBits_) - 1;
        for (const qint64 key : keys_) {
            const qint64 field = key >> rowidBits_;
            pairs_.emplace_back(field == 0 ? NullRank : field - bias_, key & rowidMask);
        }
        keys_ = {};
    }

    int rowidBits_;
    bool packed_;
    qint64 bias_ = 0; // rank r is stored as r + bias_, Null as 0
    std::vector<qint64> keys_;
    std::vector<std::pair<qint64, qint64>> pairs_;
};

qint64 largestRowid(const Database& db)
{
    Statement statement = db.prepare(QStringLiteral("SELECT max(rowid) FROM \"Dépenses\""));
    return statement.next() ? statement.integer(0) : 0;
}

// The other orders from one pass over the expenses found, in no order, each
// row given a rank (its amount; its text's place in reading order, Null
// first) and the rows sorted in memory by rank, then rowid. Nothing when the
// field holds too many different texts.
std::optional<SearchResult> searchSortedInMemory(const Database& db, const ExpenseQuery& query,
                                                 const Filter& filter)
{
    const QString field = orderField(query.order);
    const bool byAmount = query.order == ResultOrder::Amount;
    RankedRows rows(largestRowid(db));
    Statement statement = db.prepare(
        byAmount ? QStringLiteral("SELECT rowid, Montant FROM \"Dépenses\"%1").arg(filter.where())
                 : QStringLiteral("SELECT rowid, Montant, %1 FROM \"Dépenses\"%2").arg(field, filter.where()));
    filter.bindTo(statement);
    SearchResult result;
    // Before the texts are ranked, a text's rank is its place among the
    // different texts met.
    QHash<QByteArray, qint64> textIds;
    std::vector<QByteArray> texts;
    while (statement.next()) {
        const std::optional<Money> amount = statement.optionalMoney(1);
        count(result.statistics, amount.value_or(Money()));
        std::optional<qint64> rank;
        if (byAmount) {
            if (amount)
                rank = amount->units();
        } else if (!statement.isNull(2)) {
            const QByteArrayView bytes = statement.textBytes(2);
            const auto known = textIds.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
            if (known != textIds.constEnd()) {
                rank = known.value();
            } else {
                if (textIds.size() >= MostTextsRankedInMemory)
                    return std::nullopt;
                rank = qint64(texts.size());
                texts.push_back(bytes.toByteArray());
                textIds.insert(texts.back(), *rank);
            }
        }
        rows.add(rank, statement.integer(0));
    }
    if (!byAmount) {
        // Texts of equal reading keys share a rank.
        std::vector<std::pair<QByteArray, qint64>> keyed;
        keyed.reserve(texts.size());
        for (std::size_t id = 0; id < texts.size(); ++id)
            keyed.emplace_back(readingKey(QString::fromUtf8(texts[id])), qint64(id));
        std::sort(keyed.begin(), keyed.end());
        std::vector<qint64> rankOf(texts.size());
        qint64 rank = 0;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            if (i > 0 && keyed[i].first != keyed[i - 1].first)
                ++rank;
            rankOf[std::size_t(keyed[i].second)] = rank;
        }
        rows.rerank(rankOf);
    }
    result.rowids = rows.sortedRowids(query.ascending);
    return result;
}

SearchResult searchSortedByEngine(const Database& db, const ExpenseQuery& query, const Filter& filter)
{
    const QString direction = query.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    Statement statement =
        db.prepare(QStringLiteral("SELECT rowid, Montant FROM \"Dépenses\"%1 ORDER BY %2 %3, rowid %3")
                       .arg(filter.where(), orderColumn(query.order), direction));
    filter.bindTo(statement);
    SearchResult result;
    while (statement.next()) {
        result.rowids.push_back(statement.integer(0));
        count(result.statistics, statement.money(1));
    }
    return result;
}

} // namespace

SearchResult runExpenseSearch(const Database& db, const ExpenseQuery& query)
{
    const Filter filter = fullFilter(query);
    if (query.order == ResultOrder::PurchaseDate)
        return searchInDateOrder(db, query, filter);
    if (std::optional<SearchResult> sorted = searchSortedInMemory(db, query, filter))
        return std::move(*sorted);
    return searchSortedByEngine(db, query, filter);
}

SearchStatistics searchStatistics(const Database& db, const ExpenseQuery& query)
{
    const Filter filter = fullFilter(query);
    Statement statement = db.prepare(
        QStringLiteral("SELECT min(ifnull(Montant, 0)), max(ifnull(Montant, 0)), coalesce(sum(Montant), 0), count(*) "
                       "FROM \"Dépenses\"%1")
            .arg(filter.where()));
    filter.bindTo(statement);
    SearchStatistics statistics;
    if (!statement.next() || statement.integer(3) == 0)
        return statistics;
    statistics.minimum = statement.money(0);
    statistics.maximum = statement.money(1);
    statistics.total = statement.money(2);
    statistics.count = statement.integer(3);
    return statistics;
}

NamesFound namesFound(const Database& db, const ExpenseQuery& query)
{
    // Over a long or open range of dates without keywords, the names' own
    // indexes answer; otherwise one pass over the expenses that meet the
    // criteria gives both lists.
    const bool longRange = !query.from || !query.to || query.from->daysTo(*query.to) > 366;
    const QString category = QStringLiteral("Catégorie");
    const QString mode = QStringLiteral("ModePaiement");
    if (longRange && !hasKeywords(query) && hasNameIndexLedBy(db, category) && hasNameIndexLedBy(db, mode))
        return {leapThroughNames(db, category, query), leapThroughNames(db, mode, query)};

    const Filter filter = baseFilter(query);
    Statement pairs = db.prepare(
        QStringLiteral("SELECT DISTINCT \"Catégorie\", ModePaiement FROM \"Dépenses\"%1").arg(filter.where()));
    filter.bindTo(pairs);
    NamesFound found;
    QSet<QString> categories;
    QSet<QString> modes;
    const auto keep = [](QSet<QString>& seen, QStringList& names, const QString& name) {
        if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names << name;
        }
    };
    while (pairs.next()) {
        if (!pairs.isNull(0))
            keep(categories, found.categories, pairs.text(0));
        if (!pairs.isNull(1))
            keep(modes, found.modes, pairs.text(1));
    }
    return found;
}

std::vector<std::vector<Money>> totalsByCategoryAndMode(const Database& db, const ExpenseQuery& query,
                                                        const QStringList& categories, const QStringList& modes)
{
    std::vector<std::vector<Money>> totals(std::size_t(categories.size()),
                                           std::vector<Money>(std::size_t(modes.size())));
    if (categories.isEmpty() || modes.isEmpty())
        return totals;
    // The sums by category and mode of the expenses under the criteria, in
    // one pass over the table (or over the date index for a range of dates),
    // grouped by their exact bytes: cheap comparisons, and no walk of the
    // category index, which would read the table in random order. Then each
    // group meets its category and mode in the two lists by the fields' own
    // name comparison (names that differ in letter case add up in one cell,
    // whatever the file declares), and the positions in the lists come back.
    const Filter filter = baseFilter(query, 3);
    Statement statement = db.prepare(
        QStringLiteral("SELECT c.key, m.key, g.total FROM (SELECT \"Catégorie\" AS category, ModePaiement AS mode, "
                       "coalesce(sum(Montant), 0) AS total FROM \"Dépenses\"%1 GROUP BY \"Catégorie\" COLLATE BINARY, ModePaiement COLLATE BINARY) AS g, "
                       "json_each(?1) AS c, json_each(?2) AS m WHERE %2 = c.value AND %3 = m.value")
            .arg(filter.where(), byName(QStringLiteral("g.category")), byName(QStringLiteral("g.mode"))));
    statement.bind(1, namesAsJson(categories));
    statement.bind(2, namesAsJson(modes));
    filter.bindTo(statement);
    while (statement.next()) {
        const qint64 category = statement.integer(0);
        const qint64 mode = statement.integer(1);
        if (category >= 0 && category < categories.size() && mode >= 0 && mode < modes.size())
            totals[std::size_t(category)][std::size_t(mode)] += statement.money(2);
    }
    return totals;
}

namespace {

// The fields of an expense, after its rowid, in the order ExpenseReader and
// readFoundExpenses select them.
const char* const ExpenseFields = "\"Catégorie\", DateAchat, Montant, ModePaiement, Description, Commerce, Ville";

FoundExpense expenseFrom(const Statement& statement, qint64 rowid, int first)
{
    FoundExpense expense;
    expense.rowid = rowid;
    expense.category = statement.text(first);
    expense.purchaseDate = statement.isNull(first + 1) ? QDate() : statement.date(first + 1);
    expense.amount = statement.money(first + 2);
    expense.mode = statement.text(first + 3);
    expense.description = statement.optionalText(first + 4);
    expense.store = statement.optionalText(first + 5);
    expense.city = statement.optionalText(first + 6);
    return expense;
}

} // namespace

void readFoundExpenses(const Database& db, const ExpenseQuery& query,
                       const std::function<bool(const FoundExpense&)>& take)
{
    const Filter filter = fullFilter(query);
    const QString direction = query.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString fields = QString::fromUtf8(ExpenseFields);
    // As in runExpenseSearch: in date order the rows come by date alone and
    // each run of equal dates is put in rowid order here.
    const bool byDate = query.order == ResultOrder::PurchaseDate;
    Statement statement = db.prepare(
        byDate ? QStringLiteral("SELECT rowid, %1 FROM \"Dépenses\"%2 ORDER BY DateAchat %3")
                     .arg(fields, filter.where(), direction)
               : QStringLiteral("SELECT rowid, %1 FROM \"Dépenses\"%2 ORDER BY %3 %4, rowid %4")
                     .arg(fields, filter.where(), orderColumn(query.order), direction));
    filter.bindTo(statement);
    if (!byDate) {
        while (statement.next())
            if (!take(expenseFrom(statement, statement.integer(0), 1)))
                return;
        return;
    }
    constexpr int DateColumn = 2;
    std::vector<FoundExpense> run;
    DateRuns runs;
    // Hands the run over in rowid order; false when `take` stopped.
    const auto handOver = [&run, &query, &take] {
        std::sort(run.begin(), run.end(), [&query](const FoundExpense& a, const FoundExpense& b) {
            return query.ascending ? a.rowid < b.rowid : a.rowid > b.rowid;
        });
        for (const FoundExpense& expense : run)
            if (!take(expense))
                return false;
        run.clear();
        return true;
    };
    while (statement.next()) {
        if (runs.beginsRun(statement, DateColumn) && !handOver())
            return;
        run.push_back(expenseFrom(statement, statement.integer(0), 1));
    }
    handOver();
}

ExpenseReader::ExpenseReader(const Database& db)
    : statement_(db.prepare(
          QStringLiteral("SELECT %1 FROM \"Dépenses\" WHERE rowid = ?1").arg(QString::fromUtf8(ExpenseFields))))
{
}

std::optional<FoundExpense> ExpenseReader::read(qint64 rowid)
{
    statement_.reset();
    statement_.bind(1, rowid);
    if (!statement_.next())
        return std::nullopt;
    return expenseFrom(statement_, rowid, 0);
}

namespace {

bool sameIgnoringCase(const Database& db, const QString& a, const QString& b)
{
    Statement statement =
        db.prepare(QStringLiteral("SELECT ?1 = ?2 COLLATE %1").arg(QString::fromLatin1(NameCollation)));
    statement.bindAll(a, b);
    return statement.next() && statement.integer(0) == 1;
}

// Runs `UPDATE table SET field = new WHERE field = old` for each (table, field).
void renameIn(const Database& db, const std::vector<std::pair<const char*, const char*>>& places,
              const QString& oldName, const QString& newName)
{
    const QString collation = QString::fromLatin1(NameCollation);
    for (const auto& [table, field] : places)
        db.prepare(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?1 WHERE \"%2\" = ?2 COLLATE %3")
                       .arg(QString::fromUtf8(table), QString::fromUtf8(field), collation))
            .bindAll(newName, oldName)
            .run();
}

// How a name already stored in `table`.`field` is spelt, letter case
// ignored; nothing when no row holds it.
std::optional<QString> storedSpelling(const Database& db, const QString& table, const QString& field,
                                      const QString& name)
{
    Statement statement = db.prepare(QStringLiteral("SELECT \"%2\" FROM \"%1\" WHERE \"%2\" = ?1 COLLATE %3 LIMIT 1")
                                          .arg(table, field, QString::fromLatin1(NameCollation)));
    statement.bind(1, name);
    if (!statement.next())
        return std::nullopt;
    return statement.text(0);
}

// After a merge into `category`, its follow-up rows of one month (the
// month's name in any letter case) become one, the first, holding their
// sums; Null stays Null only where every row had Null. The row of
// `currentMonth`, if any, is then taken again from the planning.
void mergeFollowUpRows(const Database& db, const QString& category, std::optional<MonthYear> currentMonth)
{
    const QString collation = QString::fromLatin1(NameCollation);
    const QString sameGroup = QStringLiteral("FROM Suivi AS o WHERE o.\"Type dépenses\" = ?1 COLLATE %1 "
                                             "AND o.\"Année\" IS Suivi.\"Année\" AND o.Mois IS Suivi.Mois COLLATE NOCASE")
                                  .arg(collation);
    db.prepare(QStringLiteral("UPDATE Suivi SET MontAveMois = (SELECT sum(o.MontAveMois) %1), "
                              "MontMaxMois = (SELECT sum(o.MontMaxMois) %1) "
                              "WHERE \"Type dépenses\" = ?1 COLLATE %2 AND rowid = (SELECT min(o.rowid) %1)")
                   .arg(sameGroup, collation))
        .bind(1, category)
        .run();
    db.prepare(QStringLiteral("DELETE FROM Suivi WHERE \"Type dépenses\" = ?1 COLLATE %2 "
                              "AND rowid <> (SELECT min(o.rowid) %1)")
                   .arg(sameGroup, collation))
        .bind(1, category)
        .run();
    if (!currentMonth)
        return;
    const QString month = monthName(currentMonth->month);
    db.prepare(QStringLiteral("DELETE FROM Suivi WHERE \"Type dépenses\" = ?1 COLLATE %1 AND \"Année\" = ?2 "
                              "AND Mois = ?3 COLLATE NOCASE")
                   .arg(collation))
        .bindAll(category, currentMonth->year, month)
        .run();
    if (db.changes() == 0)
        return;
    db.prepare(QStringLiteral("INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) "
                              "SELECT \"Type dépenses\", ?2, ?3, MontAveMois, MontMaxMois FROM \"Type de dépenses\" "
                              "WHERE \"Type dépenses\" = ?1 COLLATE %1 LIMIT 1")
                   .arg(collation))
        .bindAll(category, currentMonth->year, month)
        .run();
}

RenameOutcome renameName(Database& db, const std::vector<std::pair<const char*, const char*>>& places,
                         const char* ownTable, const char* ownField, const QString& oldName, const QString& newName,
                         const std::function<void(const QString&)>& afterMerge = {})
{
    // The renamed expenses' entries move all over the name's index.
    const PageCacheSize cache(db, LargeWorkCacheKiB);
    Transaction transaction(db);
    const QString table = QString::fromUtf8(ownTable);
    const QString field = QString::fromUtf8(ownField);
    const QString collation = QString::fromLatin1(NameCollation);
    // A name that exists already keeps its own spelling, so that the budget
    // never holds one name spelt two ways: the existing name's row first,
    // else its expenses. A new name that differs from the old one only in
    // letter case is a rename to the typed spelling.
    QString target = newName;
    bool otherExists = false;
    if (!sameIgnoringCase(db, oldName, newName)) {
        if (const std::optional<QString> own = storedSpelling(db, table, field, newName)) {
            otherExists = true;
            target = *own;
        } else if (const std::optional<QString> used = storedSpelling(db, QString::fromUtf8(places.front().first),
                                                                      QString::fromUtf8(places.front().second),
                                                                      newName)) {
            target = *used;
        }
    }
    renameIn(db, places, oldName, target);
    if (otherExists)
        db.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?1 COLLATE %3").arg(table, field, collation))
            .bind(1, oldName)
            .run();
    if (otherExists && afterMerge)
        afterMerge(target);
    if (!otherExists)
        renameIn(db, {{ownTable, ownField}}, oldName, target);
    const UndoStep step(db, (otherExists ? QStringLiteral("merge of %1 into %2") : QStringLiteral("rename of %1 to %2"))
                                .arg(oldName, target));
    transaction.commit();
    return otherExists ? RenameOutcome::Merged : RenameOutcome::Renamed;
}

} // namespace

RenameOutcome renameCategory(Database& db, const QString& oldName, const QString& newName,
                             std::optional<MonthYear> currentMonth)
{
    return renameName(db, {{"Dépenses", "Catégorie"}, {"Suivi", "Type dépenses"}}, "Type de dépenses",
                      "Type dépenses", oldName, newName,
                      [&db, currentMonth](const QString& target) { mergeFollowUpRows(db, target, currentMonth); });
}

RenameOutcome renameMode(Database& db, const QString& oldName, const QString& newName)
{
    return renameName(db, {{"Dépenses", "ModePaiement"}, {"Type de dépenses", "Dernier mode"}}, "Mode", "Mode",
                      oldName, newName);
}

} // namespace budget

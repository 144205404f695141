/*
 * Writes the search results as an HTML page. The shown fields are picked by the column flags from
 * a fixed table of seven field specs, and their widths are scaled to the page. Each listed expense
 * comes through forEachReportedExpense and is written as one table row. PageWriter gathers the
 * page as UTF-8 in a buffer, escaping values as it encodes them, and hands it to the device in 64
 * KiB blocks; a short write only marks it failed, and writeExpenseReport throws ReportError after
 * the last flush. WriteExpenseReport opens a platform::ReportFile first and commits it only after
 * the whole page has been written.
 */
#include "search/ExpenseReport.h"

#include "budget/Dates.h"
#include "platform/ReportFile.h"

#include <QIODevice>
#include <QStringEncoder>

#include <charconv>

namespace search {

namespace {

// The columns of the HTML report add up to about this many pixels.
constexpr int ReportWidth = 1175;

// Text of one field as the report shows it. A date is formatted in the request's date format,
// while an invalid date or an absent store, city or description gives an empty string. The
// trailing return covers a value outside the enum.
QString fieldText(const budget::FoundExpense& expense, ReportField field, const ReportRequest& request)
{
    switch (field) {
    case ReportField::Category:
        return expense.category;
    case ReportField::PurchaseDate:
        return expense.purchaseDate.isValid() ? budget::formatDate(expense.purchaseDate, request.dateFormat)
                                              : QString();
    case ReportField::Amount:
        return expense.amount.toDisplayText(request.decimalSeparator);
    case ReportField::Mode:
        return expense.mode;
    case ReportField::Store:
        return expense.store.value_or(QString());
    case ReportField::City:
        return expense.city.value_or(QString());
    case ReportField::Description:
        return expense.description.value_or(QString());
    }
    return {};
}

// base * 1175 / total, rounded to the nearest whole number, halves to even.
int scaledWidth(int base, int total)
{
    // Widened to 64 bits because base times 1175 can pass the int range. total must be above zero,
    // which htmlTableWidths checks before calling.
    const long long numerator = static_cast<long long>(base) * ReportWidth;
    long long quotient = numerator / total;
    const long long remainder = numerator % total;
    // Rounds half to even. With only Category and Amount shown, total is 225. Category gives
    // 188000 / 225 = 835 remainder 125, and 250 > 225 rounds it up to 836. Amount gives 76375 /
    // 225 = 339 remainder 100, which stays 339. The two columns sum to 1175.
    if (remainder * 2 > total || (remainder * 2 == total && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

} // namespace

const std::array<ReportFieldSpec, 7>& reportFields()
{
    using platform::ColumnFlags;
    // Built once, on the first call. The base widths add up to 1175, ReportWidth, so with every
    // field shown each column keeps its base width.
    static const std::array<ReportFieldSpec, 7> fields = {{
        {ReportField::Category, "Category", 160, &ColumnFlags::showCategory},
        {ReportField::PurchaseDate, "Purchase date", 120, &ColumnFlags::showDate},
        {ReportField::Amount, "Amount", 65, &ColumnFlags::showAmount},
        {ReportField::Mode, "Payment mode", 160, &ColumnFlags::showMode},
        {ReportField::Store, "Store", 160, &ColumnFlags::showStore},
        {ReportField::City, "City", 160, &ColumnFlags::showCity},
        {ReportField::Description, "Description", 350, &ColumnFlags::showDescription},
    }};
    return fields;
}

std::vector<ReportFieldSpec> shownReportFields(const platform::ColumnFlags& flags)
{
    std::vector<ReportFieldSpec> shown;
    // Keeps the table's order; each spec's member pointer picks its own flag out of flags.
    for (const ReportFieldSpec& column : reportFields())
        if (flags.*column.shown)
            shown.push_back(column);
    return shown;
}

void forEachReportedExpense(const ReportRequest& request,
                            const std::function<void(const budget::FoundExpense&)>& take)
{
    // rowids and db must be set. next indexes the first listed rowid not yet handed to take.
    const std::vector<qint64>& rowids = *request.rowids;
    std::size_t next = 0;
    if (request.query)
        budget::readFoundExpenses(*request.db, *request.query, [&](const budget::FoundExpense& expense) {
            // Returning false ends the query's run at the first expense that is not the next
            // listed rowid, or once every listed rowid is taken. Example: with rowids 4, 9, 2 and
            // the query giving 4, 9, 7, the expenses 4 and 9 are handed on and next is left at 2.
            if (next == rowids.size() || rowids[next] != expense.rowid)
                return false;
            ++next;
            take(expense);
            return true;
        });
    if (next == rowids.size())
        return;
    // The rest are read one rowid at a time. In the example, rowid 2 is read alone, and a rowid
    // that read finds nothing for is skipped.
    budget::ExpenseReader reader(*request.db);
    for (; next < rowids.size(); ++next)
        if (const std::optional<budget::FoundExpense> expense = reader.read(rowids[next]))
            take(*expense);
}

HtmlTableWidths htmlTableWidths(const std::vector<ReportFieldSpec>& fields)
{
    HtmlTableWidths widths;
    for (const ReportFieldSpec& column : fields)
        widths.table += column.baseWidth;
    // With no field, or only zero widths, the columns stay empty and the division in scaledWidth
    // is never reached.
    if (widths.table == 0)
        return widths;
    for (const ReportFieldSpec& column : fields)
        widths.columns.push_back(scaledWidth(column.baseWidth, widths.table));
    return widths;
}

QString escapeHtml(const QString& text)
{
    QString escaped;
    // Each input char gives at least one output char, so this reservation is a lower bound.
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

namespace {

// The report's page as UTF-8 bytes, gathered in a buffer and handed to the
// device a block at a time: no text of a row is made twice.
class PageWriter {
public:
    // Leaves room beyond BlockSize for what is appended past it before the next size check.
    explicit PageWriter(QIODevice& out) : out_(out) { buffer_.reserve(BlockSize + 4096); }

    void bytes(QByteArrayView text)
    {
        buffer_.append(text);
        if (buffer_.size() >= BlockSize)
            flush();
    }
    // The text and its CR LF are appended first, so the block size is checked once per line,
    // inside bytes.
    void line(QByteArrayView text)
    {
        buffer_.append(text);
        bytes("\r\n");
    }
    // `&`, `<`, `>` and `"` as HTML entities, as escapeHtml writes them.
    void escaped(QStringView text)
    {
        // encoded_ is reused from call to call; requiredSpace gives an upper bound for the UTF-8
        // of text.
        encoded_.resize(encoder_.requiredSpace(text.size()));
        const char* const end = encoder_.appendToBuffer(encoded_.data(), text);
        const char* start = encoded_.constData();
        // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so the four ASCII specials
        // can be matched byte by byte. The runs between them are copied whole.
        for (const char* c = start; c != end; ++c) {
            const char* entity = nullptr;
            switch (*c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            default: continue;
            }
            buffer_.append(start, c - start).append(entity);
            start = c + 1;
        }
        buffer_.append(start, end - start);
    }
    // The amount as Money::toDisplayText writes it, without making its text.
    void amount(budget::Money amount, QChar separator)
    {
        // cents is the rounded amount's units divided by 100.
        const std::int64_t cents = amount.roundedToCents().units() / 100;
        // The magnitude is negated in unsigned arithmetic, so the lowest int64 value does not
        // overflow.
        const std::uint64_t magnitude = cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
        char digits[32];
        char* end = digits;
        if (cents < 0)
            *end++ = '-';
        // Writes the whole part, then the separator, then always two fraction digits and '$'.
        // -1234 cents writes -12, the separator and 34$; -5 cents writes -0, the separator and
        // 05$.
        end = std::to_chars(end, digits + sizeof digits, magnitude / 100).ptr;
        buffer_.append(digits, end - digits);
        const char16_t separatorText[] = {separator.unicode()};
        // The separator goes through escaped, so a special or non-ASCII character is escaped or
        // encoded like any value.
        escaped(QStringView(separatorText, 1));
        const char fraction[] = {char('0' + magnitude % 100 / 10), char('0' + magnitude % 10), '$'};
        buffer_.append(fraction, sizeof fraction);
    }
    void flush()
    {
        // A short or failed write only sets failed_. The buffer is dropped anyway and later writes
        // go on, so the error is seen once, after the last flush.
        if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size())
            failed_ = true;
        buffer_.clear();
    }
    bool failed() const { return failed_; }

private:
    // Only bytes and line compare the buffer with this size, so escaped and amount can leave it
    // past the limit until the next of those calls.
    static constexpr qsizetype BlockSize = 64 * 1024;
    QIODevice& out_;
    QByteArray buffer_;
    QByteArray encoded_;
    QStringEncoder encoder_{QStringEncoder::Utf8};
    bool failed_ = false;
};

} // namespace

void writeExpenseReport(QIODevice& out, const ReportRequest& request)
{
    const std::vector<ReportFieldSpec> fields = shownReportFields(request.columns);
    const HtmlTableWidths widths = htmlTableWidths(fields);
    // The check comes before any byte reaches out, so an empty field list writes nothing.
    if (fields.empty())
        throw ReportError("The report has no field to show.");

    PageWriter page(out);
    page.line("<html><head><meta charset=\"utf-8\"><title>Expenses report</title></head>");
    page.line("<body bgcolor=#FFFFFF>");
    page.line("<center><big><big>Expenses report</big></big></center><br>");
    page.line(QStringLiteral("<table border=1 cellspacing=0 cellpadding=5 width=%1>").arg(widths.table).toUtf8());
    QString heading = QStringLiteral("<tr>");
    // Headings come from the fixed field table and are written unescaped. widths.columns[i]
    // belongs to fields[i].
    for (std::size_t i = 0; i < fields.size(); ++i)
        heading += QStringLiteral("<td bgcolor=#CCF2E2 width=%1><strong>%2</strong></td>")
                       .arg(widths.columns[i])
                       .arg(QLatin1String(fields[i].heading));
    page.line((heading + QStringLiteral("</tr>")).toUtf8());

    // Rows in date order come in runs of one date: each date is written in
    // the date format once per run.
    QDate lastDate;
    // lastDateText starts null, so the first row always formats its date. An invalid date gives a
    // null text again and is formatted on every such row.
    QString lastDateText;
    forEachReportedExpense(request, [&](const budget::FoundExpense& expense) {
        page.line("<tr>");
        for (const ReportFieldSpec& column : fields) {
            // Each case ends in continue and goes on to the next column. Every cell ends with
            // line, so the block size is checked after each cell.
            switch (column.field) {
            case ReportField::Amount:
                page.bytes("<td align=right><small>");
                page.amount(expense.amount, request.decimalSeparator);
                page.line("</small></td>");
                continue;
            case ReportField::PurchaseDate:
                if (expense.purchaseDate != lastDate || lastDateText.isNull()) {
                    lastDate = expense.purchaseDate;
                    lastDateText = fieldText(expense, column.field, request);
                }
                page.bytes("<td><small>");
                page.escaped(lastDateText);
                page.line("</small></td>");
                continue;
            case ReportField::Store:
            case ReportField::City:
            case ReportField::Description: {
                const std::optional<QString>& value = column.field == ReportField::Store ? expense.store
                    : column.field == ReportField::City                                  ? expense.city
                                                                                         : expense.description;
                // An absent or empty value writes a non-breaking space instead of an empty cell.
                if (!value || value->isEmpty()) {
                    page.line("<td>&nbsp;</td>");
                    continue;
                }
                page.bytes("<td><small>");
                page.escaped(*value);
                page.line("</small></td>");
                continue;
            }
            case ReportField::Category:
            case ReportField::Mode:
                page.bytes("<td><small>");
                page.escaped(column.field == ReportField::Category ? expense.category : expense.mode);
                page.line("</small></td>");
                continue;
            }
        }
        page.line("</tr>");
    });
    page.line("</table>");
    page.line("</body></html>");
    // The last block goes out before the failure is checked. If the write failed, the bytes
    // already written stay on out when this throws.
    page.flush();
    if (page.failed())
        throw ReportError("The report cannot be written.");
}

void WriteExpenseReport(const QString& path, const ReportRequest& request)
{
    // Written beside its place and renamed over it: a link there is replaced, never followed.
    platform::ReportFile file(path);
    // A file that cannot be opened throws with its own message, before any part of the page is
    // made.
    if (!file.open())
        throw ReportError(file.errorString().toStdString());
    // If the page throws, commit is never reached.
    writeExpenseReport(file.device(), request);
    // A failed commit throws with the file's message as well.
    if (!file.commit())
        throw ReportError(file.errorString().toStdString());
}

} // namespace search

#include "search/ExpenseReport.h"

#include "budget/Dates.h"
#include "platform/ReportFile.h"

#include <QTextStream>

namespace search {

namespace {

// The columns of the HTML report add up to about this many pixels.
constexpr int ReportWidth = 1175;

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
    const long long numerator = static_cast<long long>(base) * ReportWidth;
    long long quotient = numerator / total;
    const long long remainder = numerator % total;
    if (remainder * 2 > total || (remainder * 2 == total && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

} // namespace

const std::array<ReportFieldSpec, 7>& reportFields()
{
    using platform::ColumnFlags;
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
    for (const ReportFieldSpec& column : reportFields())
        if (flags.*column.shown)
            shown.push_back(column);
    return shown;
}

HtmlTableWidths htmlTableWidths(const std::vector<ReportFieldSpec>& fields)
{
    HtmlTableWidths widths;
    for (const ReportFieldSpec& column : fields)
        widths.table += column.baseWidth;
    if (widths.table == 0)
        return widths;
    for (const ReportFieldSpec& column : fields)
        widths.columns.push_back(scaledWidth(column.baseWidth, widths.table));
    return widths;
}

QString escapeHtml(const QString& text)
{
    QString escaped;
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

void writeExpenseReport(QIODevice& out, const ReportRequest& request)
{
    const std::vector<ReportFieldSpec> fields = shownReportFields(request.columns);
    const HtmlTableWidths widths = htmlTableWidths(fields);
    if (fields.empty())
        throw ReportError("The report has no field to show.");

    QTextStream page(&out);
    page.setEncoding(QStringConverter::Utf8);
    const auto line = [&page](const QString& text) { page << text << "\r\n"; };
    line(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Expenses report</title></head>"));
    line(QStringLiteral("<body bgcolor=#FFFFFF>"));
    line(QStringLiteral("<center><big><big>Expenses report</big></big></center><br>"));
    line(QStringLiteral("<table border=1 cellspacing=0 cellpadding=5 width=%1>").arg(widths.table));
    QString heading = QStringLiteral("<tr>");
    for (std::size_t i = 0; i < fields.size(); ++i)
        heading += QStringLiteral("<td bgcolor=#CCF2E2 width=%1><strong>%2</strong></td>")
                       .arg(widths.columns[i])
                       .arg(QLatin1String(fields[i].heading));
    line(heading + QStringLiteral("</tr>"));

    budget::ExpenseReader reader(*request.db);
    for (const qint64 rowid : *request.rowids) {
        const std::optional<budget::FoundExpense> expense = reader.read(rowid);
        if (!expense)
            continue;
        line(QStringLiteral("<tr>"));
        for (const ReportFieldSpec& column : fields) {
            const QString value = escapeHtml(fieldText(*expense, column.field, request));
            const bool mayBeBlank = column.field == ReportField::Store || column.field == ReportField::City
                || column.field == ReportField::Description;
            if (column.field == ReportField::Amount)
                line(QStringLiteral("<td align=right><small>") + value + QStringLiteral("</small></td>"));
            else if (mayBeBlank && value.isEmpty())
                line(QStringLiteral("<td>&nbsp;</td>"));
            else
                line(QStringLiteral("<td><small>") + value + QStringLiteral("</small></td>"));
        }
        line(QStringLiteral("</tr>"));
    }
    line(QStringLiteral("</table>"));
    line(QStringLiteral("</body></html>"));
    page.flush();
    if (page.status() != QTextStream::Ok)
        throw ReportError("The report cannot be written.");
}

void WriteExpenseReport(const QString& path, const ReportRequest& request)
{
    // Written beside its place and renamed over it: a link there is replaced, never followed.
    platform::ReportFile file(path);
    if (!file.open())
        throw ReportError(file.errorString().toStdString());
    writeExpenseReport(file.device(), request);
    if (!file.commit())
        throw ReportError(file.errorString().toStdString());
}

} // namespace search

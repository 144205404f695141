/*
 * Turns the readers' results into a chart content and a table for each of the three views. Each
 * function sets the chart's kind, series, empty text and decimal separator, then walks its input
 * once, adding a chart group and a table row for each item.
 */
#include "charts/ChartTables.h"

namespace charts {

using budget::Money;

ViewContent spendingView(const std::vector<CategoryBar>& bars, QChar decimalSeparator)
{
    // Other is among the bars, so this total covers every amount of the period.
    Money total;
    for (const CategoryBar& bar : bars)
        total += bar.amount;
    ViewContent view;
    view.chart.kind = platform::ChartContent::Kind::Bars;
    view.chart.series = {QStringLiteral("Spent")};
    view.chart.emptyText = NoExpensesText;
    view.chart.decimalSeparator = decimalSeparator;
    view.table.headers = {QStringLiteral("Category"), QStringLiteral("Amount"), QStringLiteral("Share")};
    for (const CategoryBar& bar : bars) {
        const QString amount = bar.amount.toDisplayText(decimalSeparator);
        // An empty share (total not above zero) leaves the bar's caption as the bare amount.
        const QString share = shareText(bar.amount, total, decimalSeparator);
        view.chart.groups.push_back({bar.label, {bar.amount},
                                     share.isEmpty() ? amount : amount + QStringLiteral(" (") + share + QLatin1Char(')'),
                                     bar.isOther});
        view.table.rows.push_back({bar.label, amount, share});
    }
    // The total row has no chart group. Its share reads "100.0%" when the total is above zero and
    // is blank otherwise.
    view.table.rows.push_back({TotalLabel, total.toDisplayText(decimalSeparator),
                               shareText(total, total, decimalSeparator)});
    return view;
}

ViewContent plannedView(const std::vector<PlannedMonth>& months, QChar decimalSeparator)
{
    ViewContent view;
    view.chart.kind = platform::ChartContent::Kind::Columns;
    view.chart.series = {QStringLiteral("Planned"), QStringLiteral("Realised")};
    view.chart.emptyText = NothingInMonthsText;
    view.chart.decimalSeparator = decimalSeparator;
    view.table.headers = {QStringLiteral("Month"), QStringLiteral("Planned"), QStringLiteral("Realised")};
    for (const PlannedMonth& month : months) {
        const QString label = monthLabel(month.month);
        // A month with no plan is drawn at zero but left blank in the table, so the two can be
        // told apart there.
        view.chart.groups.push_back({label, {month.planned.value_or(Money()), month.realised}, {}, false});
        view.table.rows.push_back({label, month.planned ? month.planned->toDisplayText(decimalSeparator) : QString(),
                                   month.realised.toDisplayText(decimalSeparator)});
    }
    return view;
}

ViewContent cashView(const std::vector<CashMonth>& months, QChar decimalSeparator)
{
    ViewContent view;
    view.chart.kind = platform::ChartContent::Kind::Columns;
    view.chart.series = {QStringLiteral("Income"), QStringLiteral("Expenses"), QStringLiteral("Difference")};
    // The third series, the difference, is drawn as a line over the income and expense columns.
    view.chart.lastSeriesIsLine = true;
    view.chart.emptyText = NothingInMonthsText;
    view.chart.decimalSeparator = decimalSeparator;
    view.table.headers = {QStringLiteral("Month"), QStringLiteral("Income"), QStringLiteral("Expenses"),
                          QStringLiteral("Difference")};
    for (const CashMonth& month : months) {
        const QString label = monthLabel(month.month);
        view.chart.groups.push_back({label, {month.income, month.expenses, month.difference()}, {}, false});
        view.table.rows.push_back({label, month.income.toDisplayText(decimalSeparator),
                                   month.expenses.toDisplayText(decimalSeparator),
                                   month.difference().toDisplayText(decimalSeparator)});
    }
    return view;
}

} // namespace charts

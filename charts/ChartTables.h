#pragma once

#include "charts/ChartData.h"
#include "platform/ChartPicture.h"

#include <QStringList>

#include <vector>

// What each view of the charts window draws and lists: the chart's content
// and its companion table, made from the same amounts so that the table
// says exactly what the chart draws. Row k of a table is group k of its
// chart; the spending table ends with the period's total.
namespace charts {

struct ChartTable {
    QStringList headers;
    std::vector<QStringList> rows;
};

struct ViewContent {
    platform::ChartContent chart;
    ChartTable table;
};

// Texts of the window.
inline const QString ChartsTitle = QStringLiteral("Charts");
inline const QString NoExpensesText = QStringLiteral("No expenses in this period");
inline const QString NothingInMonthsText = QStringLiteral("Nothing in these months");
inline const QString TotalLabel = QStringLiteral("Total");
inline const QString AllCategories = QStringLiteral("All categories");
inline const QString ChartsFailure = QStringLiteral("The charts could not be drawn.");
inline const QString DrillDownFailure = QStringLiteral("The expenses behind that amount could not be listed.");

// The bars of one period with their amounts and shares; the total is the
// sum of the bars.
ViewContent spendingView(const std::vector<CategoryBar>& bars, QChar decimalSeparator);
// Planned (series 0) against realised (series 1), month by month.
ViewContent plannedView(const std::vector<PlannedMonth>& months, QChar decimalSeparator);
// Income (series 0) against expenses (series 1), with their difference as a line.
ViewContent cashView(const std::vector<CashMonth>& months, QChar decimalSeparator);

} // namespace charts

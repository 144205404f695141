// The search window's plain logic: the date ranges and the statistics line.
#include "search/SearchLogic.h"

#include <gtest/gtest.h>

using namespace search;

// Checks the search window's logic that works without a window: where a date range starts for a
// kind and a count, how the five statistics are worded with either decimal separator, and how the
// order captions are sorted and map to result orders.
TEST(SearchRange, StartsWhereTheOptionAndCounterSay)
{
    const struct {
        QDate end;
        RangeKind kind;
        int count;
        QDate start;
    } cases[] = {
        {QDate(2024, 3, 10), RangeKind::Days, 15, QDate(2024, 2, 25)},
        {QDate(2024, 3, 10), RangeKind::Months, 3, QDate(2024, 1, 1)},
        {QDate(2024, 3, 10), RangeKind::Years, 2, QDate(2023, 1, 1)},
        {QDate(2024, 2, 10), RangeKind::Months, 3, QDate(2023, 12, 1)},
        {QDate(2024, 3, 10), RangeKind::Days, 1, QDate(2024, 3, 10)},
        {QDate(2024, 3, 10), RangeKind::Months, 1, QDate(2024, 3, 1)},
        {QDate(2024, 3, 10), RangeKind::Years, 1, QDate(2024, 1, 1)},
        {QDate(2024, 3, 10), RangeKind::Days, 999, QDate(2021, 6, 16)},
        {QDate(2024, 3, 10), RangeKind::Months, 999, QDate(1941, 1, 1)},
        {QDate(2024, 3, 10), RangeKind::Years, 999, QDate(1026, 1, 1)},
        {QDate(2024, 3, 31), RangeKind::Months, 2, QDate(2024, 2, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchRangeStart(c.end, c.kind, c.count), c.start)
            << c.end.toString(Qt::ISODate).toStdString() << " " << int(c.kind) << " " << c.count;
}

TEST(SearchStatisticsLine, ReadsAsTheFiveLabels)
{
    budget::SearchStatistics statistics;
    statistics.minimum = budget::Money::fromCents(250);
    statistics.maximum = budget::Money::fromCents(1000);
    statistics.total = budget::Money::fromCents(2000);
    statistics.count = 3;
    // The average is 20.00 / 3 = 6.666…, rounded to 6.67.
    EXPECT_EQ(platform::statisticsTexts(statistics, '.'),
              (platform::StatisticsTexts{"Minimum : 2.50$", "Maximum : 10.00$", "Average : 6.67$", "Total : 20.00$",
                                         "Expense count : 3"}));
    // Only the decimal separator changes; the labels and the dollar sign stay.
    EXPECT_EQ(platform::statisticsTexts(statistics, ',')[2], QStringLiteral("Average : 6,67$"));
}

TEST(OrderChoices, AreSortedAndNameTheirFields)
{
    QStringList sorted = orderCaptions();
    sorted.sort();
    // The captions must already be in sorted order.
    EXPECT_EQ(orderCaptions(), sorted);
    EXPECT_EQ(orderForCaption(QStringLiteral("Purchase date")), budget::ResultOrder::PurchaseDate);
    EXPECT_EQ(orderForCaption(QStringLiteral("Payment mode")), budget::ResultOrder::Mode);
    // An unknown caption yields an empty result rather than a default order.
    EXPECT_FALSE(orderForCaption(QStringLiteral("Nothing")));
}

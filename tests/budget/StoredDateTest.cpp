/*
 * Checks that dateFromStored reads only the zero-padded year-month-day form, ignoring text after
 * the date, and gives a null QDate for impossible days, unpadded fields or non-digits; storedDate
 * writes the same padded form.
 */
#include "budget/Sqlite.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// Stored dates read back: the stored form, and nothing that only looks like it.
TEST(StoredDate, ReadsTheStoredFormOnly)
{
    const struct {
        const char* stored;
        QDate date;
    } cases[] = {
        {"2026-03-15", QDate(2026, 3, 15)},
        {"1801-12-31", QDate(1801, 12, 31)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2026-03-15 10:00", QDate(2026, 3, 15)},
        {"2026-02-30", QDate()},
        {"2026-13-01", QDate()},
        {"2026-3-15", QDate()},
        {"2026-03-1x", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(budget::dateFromStored(QString::fromLatin1(c.stored)), c.date) << c.stored;
    EXPECT_EQ(budget::storedDate(QDate(2026, 3, 5)), "2026-03-05");
}

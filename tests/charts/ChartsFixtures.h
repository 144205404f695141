#pragma once

#include "budget/Money.h"
#include "budget/Sqlite.h"
#include "charts/ChartData.h"
#include "platform/Session.h"
#include "platform/Workspace.h"
#include "support/FakeWorkspace.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

// A results window stand-in: lists nothing, keeps what it was asked for and
// what the search found.
class RecordingResults final : public QWidget, public platform::ResultsOwner {
public:
    RecordingResults(platform::Session& session) : session_(session) {}
    bool openResults(const budget::ExpenseQuery& query, const platform::StatisticsWriter& statistics) override
    {
        queries.push_back(query);
        found = budget::runExpenseSearch(session_.db, query).statistics;
        texts = statistics(*found);
        return found->count > 0;
    }
    std::vector<budget::ExpenseQuery> queries;
    std::optional<budget::SearchStatistics> found;
    platform::StatisticsTexts texts;

private:
    platform::Session& session_;
};

// A budget of a little more than a year of expenses in fifteen categories,
// amounts to the ten-thousandth, one category stored in three spellings
// ("Food", "food", "FOOD"); today is 15 March 2026.
class ChartsTest : public ::testing::Test {
protected:
    ChartsTest();

    budget::Database& db() { return session.db; }
    void addExpense(const QString& category, const QString& date, qint64 units);
    void addIncome(const QString& date, qint64 units);
    void addSnapshot(const QString& category, int year, const QString& month, std::optional<qint64> exceeded);

    // The sum of the expenses dated within `range` whose category is one of
    // `categories` (all when empty), letter case aside: read row by row,
    // without the program's statements.
    budget::Money plainSum(charts::DateRange range, const QStringList& categories = {});

    // Registers a results window with the workspace, found as `results`.
    void offerResults();

    testing_support::TempAppDir appDir;
    platform::Session session;
    testing_support::ScriptedDialogs dialogs;
    testing_support::FixedClock clock;
    testing_support::FakeWorkspace workspace{session};
    RecordingResults* results = nullptr;
};

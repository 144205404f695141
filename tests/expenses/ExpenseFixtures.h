#pragma once

#include "platform/Session.h"
#include "budget/Sqlite.h"
#include "support/Fixtures.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>

// A session on a fresh empty budget, today fixed at 15 March 2026, dialogs
// scripted.
class BudgetTest : public ::testing::Test {
protected:
    BudgetTest() { testing_support::openNewBudget(session, appDir.file(QStringLiteral("test.bgd"))); }

    budget::Database& db() { return session.db; }

    // Runs a statement of the test's own, binding the values given, behind
    // the back of the budget's views.
    template <typename... Values>
    void exec(const QString& sql, const Values&... values)
    {
        testing_support::quietly(db(), [&] { db().prepare(sql).bindAll(values...).run(); });
    }

    // The first column of the first row, or nullopt for Null / no row.
    template <typename... Values>
    std::optional<QString> value(const QString& sql, const Values&... values)
    {
        budget::Statement statement = db().prepare(sql);
        statement.bindAll(values...);
        if (!statement.next())
            return std::nullopt;
        return statement.optionalText(0);
    }

    int count(const QString& sql) { return value(sql).value_or(QStringLiteral("0")).toInt(); }

    void addCategory(const QString& name, const QString& warning = QStringLiteral("0"),
                     const QString& exceeded = QStringLiteral("0"))
    {
        exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois) "
                            "VALUES (?1, ?2, ?3)"),
             name, budget::Money::parse(warning).value(), budget::Money::parse(exceeded).value());
    }
    void addMode(const QString& name) { exec(QStringLiteral("INSERT INTO Mode (Mode) VALUES (?1)"), name); }
    void addExpense(const QString& category, QDate date, const QString& amount, const QString& store = {},
                    const QString& city = {})
    {
        exec(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, Commerce, Ville) "
                            "VALUES (?1, ?2, ?3, 'Cash', ?4, ?5)"),
             category, date, budget::Money::parse(amount).value(),
             store.isEmpty() ? std::nullopt : std::optional<QString>(store),
             city.isEmpty() ? std::nullopt : std::optional<QString>(city));
    }

    testing_support::TempAppDir appDir;
    testing_support::FixedClock clock{QDate(2026, 3, 15)};
    testing_support::ScriptedDialogs dialogs;
    platform::Session session; // closed before its directory goes
};

#pragma once

#include "budget/Money.h"
#include "platform/Session.h"
#include "budget/Sqlite.h"
#include "support/FakeWorkspace.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

// A session on a fresh empty budget, today fixed at 15 March 2026, dialogs
// scripted, a stand-in main window.
class PlanningTest : public ::testing::Test {
protected:
    PlanningTest() { testing_support::openNewBudget(session, appDir.file(QStringLiteral("test.bgd"))); }

    budget::Database& db() { return session.db; }

    // A statement of the test's own, behind the back of the budget's views.
    template <typename... Values>
    void exec(const QString& sql, const Values&... values)
    {
        testing_support::quietly(db(), [&] { db().prepare(sql).bindAll(values...).run(); });
    }

    // The rows of a statement, each row's columns joined by "|", Null as "-".
    template <typename... Values>
    QStringList rows(const QString& sql, const Values&... values)
    {
        budget::Statement statement = db().prepare(sql);
        statement.bindAll(values...);
        QStringList result;
        while (statement.next()) {
            QStringList columns;
            for (int i = 0; i < statement.columnCount(); ++i)
                columns << statement.optionalText(i).value_or(QStringLiteral("-"));
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }

    static budget::Money money(const char* text) { return budget::Money::parse(QString::fromLatin1(text)).value(); }

    // A category with its two amounts ("" for Null) and the default messages.
    void addCategory(const QString& name, const QString& warning = QStringLiteral("0"),
                     const QString& exceeded = QStringLiteral("0"))
    {
        budget::Statement insert = db().prepare(QStringLiteral(
            "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois) VALUES (?1, ?2, ?3)"));
        insert.bind(1, name);
        const auto amount = [&insert](int index, const QString& text) {
            if (text.isEmpty())
                insert.bindNull(index);
            else
                insert.bind(index, budget::Money::parse(text).value());
        };
        amount(2, warning);
        amount(3, exceeded);
        testing_support::quietly(db(), [&] { insert.run(); });
    }

    void addExpense(const QString& category, QDate date, const QString& amount)
    {
        exec(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                            "VALUES (?1, ?2, ?3, 'Cash')"),
             category, date, budget::Money::parse(amount).value());
    }

    // A snapshot row as EnsureMonthFollowUp or an earlier planning left it.
    void addSnapshot(const QString& category, const QString& month, int year, const QString& warning,
                     const QString& exceeded)
    {
        budget::Statement insert = db().prepare(QStringLiteral(
            "INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) VALUES (?1, ?2, ?3, ?4, ?5)"));
        insert.bindAll(category, year, month);
        for (const auto& [index, text] : {std::pair{4, warning}, std::pair{5, exceeded}}) {
            if (text.isEmpty())
                insert.bindNull(index);
            else
                insert.bind(index, budget::Money::parse(text).value());
        }
        testing_support::quietly(db(), [&] { insert.run(); });
    }

    // Name|warning|exceeded of every category, amounts in ten-thousandths.
    QStringList planning()
    {
        return rows(QStringLiteral("SELECT \"Type dépenses\", MontAveMois, MontMaxMois FROM \"Type de dépenses\" "
                                   "ORDER BY \"Type dépenses\""));
    }

    // Name|warning|exceeded of a month's snapshot rows.
    QStringList snapshot(const QString& month, int year)
    {
        return rows(QStringLiteral("SELECT \"Type dépenses\", MontAveMois, MontMaxMois FROM Suivi "
                                   "WHERE Mois = ?1 AND \"Année\" = ?2 ORDER BY \"Type dépenses\", rowid"),
                    month, year);
    }

    // The budget refuses every write from here on, as a read-only file does.
    void makeReadOnly() { db().exec(QStringLiteral("PRAGMA query_only = ON")); }

    // The stand-in main window on screen and active, so that focus moves.
    void showWorkspace()
    {
        workspace.area.show();
        workspace.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.area));
    }

    // The name assistive tools read for a control.
    static QString accessibleName(QWidget* widget)
    {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
        return found ? found->text(QAccessible::Name) : QString();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testing_support::TempAppDir appDir;
    testing_support::FixedClock clock{QDate(2026, 3, 15)};
    testing_support::ScriptedDialogs dialogs;
    platform::Session session; // closed before its directory goes
    testing_support::FakeWorkspace workspace{session};
};

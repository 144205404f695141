/*
 * Fixtures for the entry window. Form2Test installs the expense windows into a fake workspace,
 * opens the entry window and finds its controls by object name; its helpers then click, type and
 * read lists through those pointers. Each pointer stays null until open() runs, so open() comes
 * first in every test that uses them. CalendrierTest adds access to the calendar pop-up and a way
 * to flush pending events.
 */
#pragma once

#include "ExpenseFixtures.h"
#include "support/QtPrinters.h"

#include "expenses/Form2.h"
#include "expenses/Install.h"
#include "platform/AmountEdit.h"
#include "support/FakeWorkspace.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The entry window in a stand-in main window, on the fixture's budget.
class Form2Test : public BudgetTest {
protected:
    // The entry window as the main window opens it, with its calendar.
    void open()
    {
        // The windows must be installed in the workspace before showWindow can open one of them.
        expenses::install(workspace, session);
        workspace.showWindow(expenses::EntryWindow);
        // qobject_cast gives null if the window is missing or not a Form2; the ASSERT then ends
        // only open(), not the calling test.
        form = qobject_cast<expenses::Form2*>(workspace.findWindow(expenses::EntryWindow));
        ASSERT_NE(form, nullptr);
        workspace.area.show();
        // Requests logged while opening are dropped, so tests count only the ones they cause.
        workspace.requests.clear();
        list = child<QListWidget>("List1");
        date = child<QComboBox>("MaskAchat");
        modes = child<QComboBox>("ComboMode");
        amount = child<platform::AmountEdit>("TxtMontant");
        stores = child<QComboBox>("Combo1");
        cities = child<QComboBox>("Combo2");
        description = child<QPlainTextEdit>("Text2");
    }

    template <typename T>
    T* child(const char* name)
    {
        return testing_support::namedChild<T>(form, name);
    }

    void click(const char* buttonName) { QTest::mouseClick(child<QPushButton>(buttonName), Qt::LeftButton); }

    void clickCategory(const QString& name)
    {
        // Exactly one exact match is required, so the click has a single target.
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // The click lands on the item's centre in the viewport, as a user's would, so the list's
        // own click handling runs.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }

    QStringList listItems() const
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    static QStringList comboItems(const QComboBox* box)
    {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }

    // The box is emptied first; the digits typed then fill it from the right, "4250" giving
    // "42.50".
    void typeAmount(const char* digits)
    {
        amount->setText(QString());
        QTest::keyClicks(amount, digits);
    }

    int expenseCount() { return count("SELECT count(*) FROM \"Dépenses\""); }

    // Food and Auto; Cash and Card; Food has a last mode and recent stores.
    void standardBudget()
    {
        // Auto sorts before Food in the list, though it is added after.
        addCategory("Food");
        addCategory("Auto");
        addMode("Cash");
        addMode("Card");
        exec("UPDATE \"Type de dépenses\" SET Commerce1 = 'Market', Commerce2 = 'Bakery', \"Dernier mode\" = 'Cash' "
             "WHERE \"Type dépenses\" = 'Food'");
        // Food's only expense is at Market in Paris, on 2 February 2026.
        addExpense("Food", QDate(2026, 2, 2), "10", "Market", "Paris");
    }

    // Built on the session of BudgetTest, which is constructed before this member.
    testing_support::FakeWorkspace workspace{session};
    expenses::Form2* form = nullptr;
    QListWidget* list = nullptr;
    QComboBox* date = nullptr;
    QComboBox* modes = nullptr;
    platform::AmountEdit* amount = nullptr;
    QComboBox* stores = nullptr;
    QComboBox* cities = nullptr;
    QPlainTextEdit* description = nullptr;
};

// With the calendar pop-up of the entry window.
class CalendrierTest : public Form2Test {
protected:
    QCalendarWidget* calendar()
    {
        QWidget* window = workspace.findWindow(expenses::CalendarWindow);
        // Null once the pop-up has closed, so tests use it to check closure.
        return window ? window->findChild<QCalendarWidget*>("Calendar1") : nullptr;
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        // processEvents does not run deferred deletions, so they are sent here; a pop-up closed
        // with deleteLater is then gone before findWindow is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

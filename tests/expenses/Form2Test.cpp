/*
 * Drives the expense entry window through the Form2Test and CalendrierTest fixtures. It covers
 * loading the lists, saving an expense and what the save writes to the expense and category
 * tables, and refusals and failures that leave the form as typed. It also covers window activation
 * and menus, keys and mouse on each control, the calculator, and the calendar pop-up. Scripted
 * prompt answers, yes/no answers and modal handlers are used up in order, and each dialog shown is
 * recorded for the checks. Amounts are stored as the typed value times 10000, so "42.50" is stored
 * as 425000.
 */
#include "Form2Fixture.h"

#include "budget/Dates.h"
#include "expenses/Calendrier.h"
#include "expenses/Form2.h"
#include "expenses/Install.h"
#include "platform/AmountEdit.h"
#include "support/FakeWorkspace.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>


TEST_F(Form2Test, EmptyBudgetOpensWithEmptyListsZeroAndToday)
{
    open();
    EXPECT_EQ(form->objectName(), "Form2");
    EXPECT_EQ(form->windowTitle(), "Expenses data entry module");
    for (const char* name : {"Label1", "Frame1", "Command5_0", "Command5_1", "Frame3", "Label7", "Command1", "Label6",
                             "Command4_0", "Command4_1", "Label5", "BtnEnregistrer", "Command3", "Frame2", "Label4",
                             "Combo3", "AjoutStore", "Label8", "Combo4", "AjoutCity", "Label2"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(child<QLabel>("Label1")->text(), "New expense");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(modes->count(), 0);
    // The amount box starts at zero, holds at most 9 characters, and the date box offers 7 entries
    // with the fixed today selected.
    EXPECT_EQ(amount->text(), "0.00");
    EXPECT_EQ(amount->maxLength(), 9);
    EXPECT_EQ(date->count(), 7);
    EXPECT_EQ(date->currentText(), "2026-03-15");
    EXPECT_EQ(form->calendarDate(), QDate(2026, 3, 15));
}

TEST_F(Form2Test, LoadingSelectsTheFirstCategoryAndTheFirstMode)
{
    standardBudget();
    open();
    // The list is sorted by name, and loading selects the first category and the first mode.
    EXPECT_EQ(listItems(), (QStringList{"Auto", "Food"}));
    EXPECT_EQ(list->currentItem()->text(), "Auto");
    EXPECT_EQ(comboItems(modes), (QStringList{"Card", "Cash"}));
    EXPECT_EQ(modes->currentText(), "Card");

    // Clicking a category lists the stores and cities of its expenses and
    // offers its last payment mode.
    clickCategory("Food");
    // Only Market appears, from Food's one expense; Bakery, which is only in Commerce2, is not
    // listed.
    EXPECT_EQ(comboItems(stores), QStringList{"Market"});
    EXPECT_EQ(comboItems(cities), QStringList{"Paris"});
    EXPECT_EQ(modes->currentText(), "Cash");

    // A last mode that was erased gives the first mode.
    exec("UPDATE \"Type de dépenses\" SET \"Dernier mode\" = 'Cheque' WHERE \"Type dépenses\" = 'Food'");
    // Auto has no expenses, so its stores list is empty.
    clickCategory("Auto");
    EXPECT_EQ(stores->count(), 0);
    // Selecting the second mode first shows that the fallback really picks the first mode (Card)
    // rather than keeping the current one.
    modes->setCurrentIndex(1);
    clickCategory("Food");
    EXPECT_EQ(modes->currentText(), "Card");
}

// An accented capital and a cedilla are drawn whole in their rows: no ink
// touches a row's top or bottom line, where the row would clip it.
TEST_F(Form2Test, CategoryRowsShowAccentsWhole)
{
    // Rows 1 and 2 hold the Ç and the É.
    addCategory(QStringLiteral("Aa"));
    addCategory(QStringLiteral("Épicerie"));
    addCategory(QStringLiteral("Ça"));
    open();
    ASSERT_EQ(listItems(), (QStringList{"Aa", "Ça", "Épicerie"}));
    // Row 0 is selected, so the highlight lies outside the rows measured.
    list->setCurrentRow(0);
    const QImage shown = list->viewport()->grab().toImage();
    const QColor paper = list->palette().color(QPalette::Base);
    for (const int row : {1, 2}) {
        const QRect rect = list->visualItemRect(list->item(row));
        int inkTop = -1, inkBottom = -1;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(shown.pixel(x, y)) < qGray(paper.rgb()) - 100) {
                    // The first inked line is kept as the top; the bottom moves down with each
                    // inked line.
                    inkTop = inkTop < 0 ? y : inkTop;
                    inkBottom = y;
                }
        // A row without ink would make the two edge checks meaningless.
        ASSERT_GE(inkTop, 0) << row;
        // Ink on a row's first or last line would mean the glyph is clipped there.
        EXPECT_GT(inkTop, rect.top()) << list->item(row)->text().toStdString();
        EXPECT_LT(inkBottom, rect.bottom()) << list->item(row)->text().toStdString();
    }
}

TEST_F(Form2Test, FullSave)
{
    standardBudget();
    open();
    clickCategory("Food");
    modes->setCurrentIndex(modes->findText("Card"));
    // 10 March differs from today, so the reset to today after the save is visible.
    form->FillPurchaseDates(QDate(2026, 3, 10));
    QTest::keyClicks(amount, "4250");
    EXPECT_EQ(amount->text(), "42.50");
    // Two answers, used up by the store button and then the city button.
    dialogs.promptAnswers = {"bakery", "Lyon"};
    click("AjoutStore");
    click("AjoutCity");
    EXPECT_EQ(stores->currentText(), "bakery");
    EXPECT_EQ(cities->currentText(), "Lyon");
    testing_support::typeText(description, QStringLiteral("Épicerie du coin"));
    // Set to the modification title so that the reset to "New expense" after the save is visible.
    child<QLabel>("Label1")->setText("Expense modification");

    click("BtnEnregistrer");

    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(value("SELECT \"Catégorie\" || '|' || DateAchat || '|' || Montant || '|' || ModePaiement || '|' || "
                    "Description || '|' || Commerce || '|' || Ville FROM \"Dépenses\" WHERE DateAchat = '2026-03-10'"),
              QStringLiteral("Food|2026-03-10|425000|Card|Épicerie du coin|bakery|Lyon"));
    // The new store 'bakery' becomes Commerce1 and Market moves to Commerce2; Bakery does not move
    // on to Commerce3. Lyon becomes Ville1 and Card the last mode.
    EXPECT_EQ(value("SELECT Commerce1 || '|' || Commerce2 || '|' || coalesce(Commerce3, 'null') || '|' || Ville1 || "
                    "'|' || coalesce(Ville2, 'null') || '|' || \"Dernier mode\" FROM \"Type de dépenses\" "
                    "WHERE \"Type dépenses\" = 'Food'"),
              "bakery|Market|null|Lyon|null|Card");

    // Ready for the next expense.
    EXPECT_EQ(child<QLabel>("Label1")->text(), "New expense");
    EXPECT_EQ(amount->text(), "0.00");
    EXPECT_TRUE(description->toPlainText().isEmpty());
    // Row 0 is Auto, which has no last mode, so the mode box shows the first mode.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(form->focusWidget(), list);
    EXPECT_EQ(date->currentText(), "2026-03-15");
    EXPECT_EQ(modes->currentText(), "Card"); // Auto has no last mode: the first one
    // The save asks the workspace for each refresh exactly once and marks the search lists stale.
    EXPECT_EQ(workspace.count("refreshStatusTotals"), 1);
    EXPECT_EQ(workspace.count("refreshSearchLists"), 1);
    EXPECT_EQ(workspace.count("discardFollowUp"), 1);
    EXPECT_TRUE(workspace.searchListsStale);

    // The category now offers its last mode and the stores of its expenses.
    clickCategory("Food");
    EXPECT_EQ(modes->currentText(), "Card");
    EXPECT_TRUE(comboItems(stores).contains("bakery"));
}

TEST_F(Form2Test, SaveWithCommaSeparatorAndEnterInTheAmountBox)
{
    testing_support::CommaLocale comma{session};
    standardBudget();
    open();
    // The comma separator shows in the box, but the stored amount is unchanged: "12,34" is stored
    // as 123400.
    EXPECT_EQ(amount->text(), "0,00");
    QTest::keyClicks(amount, "1234");
    EXPECT_EQ(amount->text(), "12,34");
    // Enter in the amount box saves the expense, under Auto (the first category) with Card and no
    // store.
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(value("SELECT Montant || ModePaiement || coalesce(Commerce, 'none') FROM \"Dépenses\" "
                    "WHERE \"Catégorie\" = 'Auto'"),
              "123400Cardnone");
}

TEST_F(Form2Test, TheCalculatorAndThePlanningMessageUseTheSessionsSeparator)
{
    testing_support::CommaLocale comma{session};
    standardBudget();
    // In stored units these are 10.00 and 100.00, so an expense of 12.00 lies between them.
    exec("UPDATE \"Type de dépenses\" SET MontAveMois = 100000, MontMaxMois = 1000000 WHERE \"Type dépenses\" = 'Food'");
    open();
    clickCategory("Food");
    QString separatorKey;
    // Handlers run in the order the modal windows open: first the calculator, then the planning
    // message.
    dialogs.modalHandlers.push_back([&separatorKey](QDialog& calculator) {
        // This label shows the separator key the calculator offers.
        separatorKey = calculator.findChild<QLabel*>("Label2_10")->text();
        // Typed with a dot, 1.5*8 gives 12, written back as "12,00".
        QTest::keyClicks(&calculator, "1.5*8");
        QTest::keyClick(&calculator, Qt::Key_Return);
        return calculator.result();
    });
    QString realised;
    dialogs.modalHandlers.push_back([&realised](QDialog& message) {
        realised = message.findChild<QLabel*>("Label2_1")->text();
        return int(QDialog::Accepted);
    });
    click("Command3");
    EXPECT_EQ(separatorKey, ",");
    EXPECT_EQ(amount->text(), "12,00");
    click("BtnEnregistrer");
    // Modal windows are recorded by object name, in the order they were shown.
    EXPECT_EQ(dialogs.modalWindows, (QStringList{"Calcula", "Message"}));
    EXPECT_EQ(realised, "Amount realised for the current category : 12,00$");
}

TEST_F(Form2Test, SaveRunsThePlanningCheck)
{
    standardBudget();
    exec("UPDATE \"Type de dépenses\" SET MontAveMois = 100000, MontMaxMois = 1000000 WHERE \"Type dépenses\" = 'Food'");
    open();
    clickCategory("Food");
    // 10.01 is above the 10.00 set for Food, so the save shows the planning message and beeps
    // once.
    QTest::keyClicks(amount, "1001");
    click("BtnEnregistrer");
    EXPECT_EQ(dialogs.modalWindows, QStringList{"Message"});
    EXPECT_EQ(dialogs.beeps, 1);
    // The amount is back to zero, ready for the next expense, after the message.
    EXPECT_EQ(amount->text(), "0.00");
}

TEST_F(Form2Test, SaveRefusals)
{
    open();
    // With no category, the save explains and then offers the prompt to add one.
    click("BtnEnregistrer");
    ASSERT_GE(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "Please add a category.");
    EXPECT_EQ(dialogs.shown[0].title, "Information");
    EXPECT_EQ(dialogs.shown[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(dialogs.shown[1].kind, "prompt");
    EXPECT_EQ(dialogs.shown[1].title, "Add a new category");

    // No payment mode: the prompt may add one, the expense is not stored.
    dialogs.shown.clear();
    addCategory("Food");
    // "Gifts" answers the category prompt opened by Command5_0; "Cash" answers the mode prompt
    // that the save opens.
    dialogs.promptAnswers = {"Gifts", "Cash"};
    click("Command5_0");
    typeAmount("500");
    click("BtnEnregistrer");
    ASSERT_GE(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[1].text, "Please add a payment mode.");
    EXPECT_EQ(dialogs.shown[2].title, "Add a new payment mode");
    // The mode from the prompt is added, but the expense still is not stored.
    EXPECT_EQ(comboItems(modes), QStringList{"Cash"});
    EXPECT_EQ(expenseCount(), 0);

    // A zero amount.
    dialogs.shown.clear();
    amount->setText("0.00");
    // The focus is moved away so that the refusal can be seen putting it back in the amount box.
    description->setFocus();
    click("BtnEnregistrer");
    ASSERT_EQ(dialogs.messageTexts(), QStringList{"Please enter an amount larger than 0.00$"});
    EXPECT_EQ(form->focusWidget(), amount);
    EXPECT_EQ(expenseCount(), 0);
    EXPECT_EQ(workspace.count("refreshStatusTotals"), 0);
}

TEST_F(Form2Test, AFailedSaveShowsErrorAndKeepsTheExpense)
{
    standardBudget();
    open();
    clickCategory("Food");
    typeAmount("4250");
    testing_support::typeText(description, "Kept");
    // With query_only on, SQLite refuses the insert.
    db().exec("PRAGMA query_only = ON");
    click("BtnEnregistrer");
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "ERROR");
    EXPECT_EQ(dialogs.last()->icon, platform::MessageIcon::Information);
    EXPECT_FALSE(dialogs.last()->text.isEmpty());
    // Everything typed stays in the form so the user can try again.
    EXPECT_EQ(amount->text(), "42.50");
    EXPECT_EQ(description->toPlainText(), "Kept");
    EXPECT_EQ(list->currentItem()->text(), "Food");
    EXPECT_EQ(form->focusWidget(), amount);
    EXPECT_EQ(workspace.count("refreshStatusTotals"), 0);
    db().exec("PRAGMA query_only = OFF");
    // Once writes are allowed again, only the expense from standardBudget is there.
    EXPECT_EQ(expenseCount(), 1);
}

TEST_F(Form2Test, AFailureHalfwayStoresNothing)
{
    standardBudget();
    open();
    clickCategory("Food");
    typeAmount("999");
    // With the category table gone, the save fails after the point where the expense row could be
    // inserted.
    exec("DROP TABLE \"Type de dépenses\"");
    click("BtnEnregistrer");
    EXPECT_EQ(dialogs.last()->title, "ERROR");
    // The count stays at 1, so the failing save leaves no expense row behind.
    EXPECT_EQ(expenseCount(), 1);
    EXPECT_EQ(amount->text(), "9.99");
    // No follow-up is discarded when the save fails.
    EXPECT_EQ(workspace.count("discardFollowUp"), 0);
}

TEST_F(Form2Test, ActivationAndDeactivation)
{
    open();
    QMdiSubWindow* frame = workspace.windows.at(expenses::EntryWindow);
    // Nothing is active at first, so the activation below is a real change; the logs are cleared
    // to keep only what it causes.
    workspace.area.setActiveSubWindow(nullptr);
    workspace.requests.clear();
    workspace.menuEnabled.clear();

    workspace.area.setActiveSubWindow(frame);
    // Activation asks the workspace to close these three windows.
    for (const char* window : {"ManualPlanning", "Income", "Results"})
        EXPECT_TRUE(workspace.requests.contains(QStringLiteral("closeWindow:") + window)) << window;
    for (const char* entry : {"Calendrier1", "Categories", "Exporter", "ModePaiement", "Sauvegarder"})
        EXPECT_TRUE(workspace.menuEnabled[entry]) << entry;
    EXPECT_FALSE(workspace.menuVisible.at("Tableau"));
    EXPECT_EQ(workspace.count("refreshStatusTotals"), 1);
    EXPECT_TRUE(workspace.statusLines.isEmpty());

    workspace.area.setActiveSubWindow(nullptr);
    // On deactivation every entry but Exporter is disabled.
    for (const char* entry : {"Calendrier1", "Categories", "ModePaiement", "Sauvegarder"})
        EXPECT_FALSE(workspace.menuEnabled[entry]) << entry;
    EXPECT_TRUE(workspace.menuEnabled["Exporter"]);

    // In modification mode, the next activation puts this sentence in the status line.
    child<QLabel>("Label1")->setText("Expense modification");
    workspace.area.setActiveSubWindow(frame);
    // The same words as the message that handed the expense over.
    EXPECT_EQ(workspace.statusLines,
              QStringList{"Save this expense to record your changes; until then it stays as it was."});
    EXPECT_EQ(workspace.count("refreshStatusTotals"), 1);
}

TEST_F(Form2Test, ChoosingADateTypeChangesTheFormatButNotTheDate)
{
    open();
    date->setFocus();
    // Down moves to the next date type; the date stays 15 March and only its wording changes.
    QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(session.dateFormat, "D MMMM, YYYY");
    EXPECT_EQ(date->currentText(), "15 March, 2026");
    EXPECT_EQ(form->calendarDate(), QDate(2026, 3, 15));
    // The new format is saved, and the search lists are refreshed once.
    EXPECT_EQ(workspace.count("saveOptions"), 1);
    EXPECT_EQ(workspace.count("refreshSearchLists"), 1);

    // Typed characters are discarded; Enter opens the calendar.
    QTest::keyClicks(date, "1x");
    EXPECT_EQ(date->currentIndex(), 4);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(workspace.count("showWindow:Calendar"), 1);
    // The form registers itself as the calendar's client.
    EXPECT_EQ(workspace.calendarClient, static_cast<platform::CalendarClient*>(form));
}

TEST_F(Form2Test, KeysAndMouse)
{
    standardBudget();
    open();
    // Insert prompts to add and Delete asks to erase; no yes/no answer is scripted, so the answer
    // is No and both lists keep their items.
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(dialogs.last()->title, "Add a new category");
    QTest::keyClick(list, Qt::Key_Delete);
    // The double spaces around the name are part of the expected text.
    EXPECT_EQ(dialogs.last()->text, "Do you want the category  Auto  to be erased from the list?");
    QTest::keyClick(modes, Qt::Key_Insert);
    EXPECT_EQ(dialogs.last()->title, "Add a new payment mode");
    QTest::keyClick(modes, Qt::Key_Delete);
    EXPECT_EQ(dialogs.last()->text, "Do you want the mode  Card  to be erased from the list?");
    EXPECT_EQ(listItems(), (QStringList{"Auto", "Food"})); // No to both questions
    EXPECT_EQ(modes->count(), 2);

    // Enter moves the focus on: mode to amount, store to city, city to description.
    QTest::keyClick(modes, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), amount);
    clickCategory("Food");
    QTest::keyClick(stores, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), cities);
    QTest::keyClick(cities, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), description);

    description->setPlainText("Old description");
    // A focus-in with the Tab reason selects the whole description, so typing replaces it.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(description, &focusIn);
    EXPECT_EQ(description->textCursor().selectedText(), "Old description");

    // A right-click in the list's viewport opens the Categories menu.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    auto* menu = form->findChild<QMenu*>("Categories");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Add a category");
    EXPECT_EQ(menu->actions()[1]->text(), "Erase the active category");
    // The menu is hidden and the action triggered directly, so the action itself must open the
    // prompt.
    menu->hide();
    menu->actions()[0]->trigger();
    EXPECT_EQ(dialogs.last()->title, "Add a new category");
}

TEST_F(Form2Test, CalculatorWritesTheAmount)
{
    standardBudget();
    open();
    dialogs.modalHandlers.push_back([](QDialog& calculator) {
        QTest::keyClicks(&calculator, "12+5");
        QTest::keyClick(&calculator, Qt::Key_Return);
        return calculator.result();
    });
    click("Command3");
    EXPECT_EQ(dialogs.modalWindows, QStringList{"Calcula"});
    // 12+5 gives 17, written in money format, and the focus goes to the save button.
    EXPECT_EQ(amount->text(), "17.00");
    EXPECT_EQ(form->focusWidget(), child<QPushButton>("BtnEnregistrer"));

    // A double-click on the amount opens the calculator again; no handler is queued for it, and
    // the amount stays 17.00.
    QTest::mouseDClick(amount, Qt::LeftButton);
    EXPECT_EQ(dialogs.modalWindows, (QStringList{"Calcula", "Calcula"}));
    EXPECT_EQ(amount->text(), "17.00");
}

TEST_F(Form2Test, StoreAndCityRows)
{
    standardBudget();
    addExpense("Auto", QDate(2026, 1, 5), "30", "garage", "Nice");
    open();
    clickCategory("Food");
    auto* allStores = child<QComboBox>("Combo3");
    allStores->showPopup();
    // The all-stores box lists the stores of every category's expenses, garage before Market
    // regardless of case.
    EXPECT_EQ(comboItems(allStores), (QStringList{"garage", "Market"}));
    allStores->hidePopup();
    allStores->setCurrentIndex(1);
    // Activating a store adds it to the category's store box and selects it, which gives Market
    // twice.
    emit allStores->activated(1);
    EXPECT_EQ(comboItems(stores), (QStringList{"Market", "Market"}));
    EXPECT_EQ(stores->currentIndex(), 1);

    auto* allCities = child<QComboBox>("Combo4");
    allCities->showPopup();
    allCities->hidePopup();
    allCities->setCurrentIndex(allCities->findText("Nice"));
    emit allCities->activated(allCities->currentIndex());
    EXPECT_EQ(cities->currentText(), "Nice");

    // Three answers for three clicks: 50 characters are accepted, 51 are refused for the store and
    // for the city, and the city keeps Nice.
    dialogs.promptAnswers = {QString(50, 's'), QString(51, 's'), QString(51, 'c')};
    click("AjoutStore");
    EXPECT_EQ(stores->currentText(), QString(50, 's'));
    click("AjoutStore");
    EXPECT_EQ(dialogs.last()->text, "Your new store name is too long.");
    EXPECT_EQ(dialogs.last()->title, "Information");
    click("AjoutCity");
    EXPECT_EQ(dialogs.last()->text, "Your new city name is too long.");
    EXPECT_EQ(cities->currentText(), "Nice");

    // Counted in characters, and never holding a control character.
    const QString fiftyFaces = QString(QStringLiteral("\U0001F600")).repeated(50);
    // Fifty faces are 100 UTF-16 units but 50 characters, so they are accepted; the tab makes the
    // city refused.
    dialogs.promptAnswers = {fiftyFaces, QStringLiteral("Lyon\tEst")};
    click("AjoutStore");
    EXPECT_EQ(stores->currentText(), fiftyFaces);
    click("AjoutCity");
    EXPECT_EQ(dialogs.last()->text, "You cannot put a control character (a line break, a tab...) in your city name.");
    EXPECT_EQ(cities->currentText(), "Nice");
}

TEST_F(Form2Test, CategoryAndModeCommands)
{
    standardBudget();
    open();
    // Six answers for six clicks in order: Zoo is added, food duplicates Food, 51 x's is too long,
    // O'Neil has an apostrophe, CASH duplicates Cash, and 50 m's is a new mode.
    dialogs.promptAnswers = {"Zoo", "food", QString(51, 'x'), "O'Neil", "CASH", QString(50, 'm')};
    click("Command5_0");
    EXPECT_EQ(listItems(), (QStringList{"Auto", "Food", "Zoo"}));
    // A newly added category becomes the selected one.
    EXPECT_EQ(list->currentItem()->text(), "Zoo");
    EXPECT_EQ(count("SELECT count(*) FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Zoo'"), 1);

    click("Command5_0");
    EXPECT_EQ(dialogs.last()->text, "You cannot add the same category twice.");
    click("Command5_0");
    EXPECT_EQ(dialogs.last()->text, "Your new category is too long.");
    EXPECT_EQ(dialogs.last()->icon, platform::MessageIcon::Error);
    click("Command5_0");
    EXPECT_EQ(dialogs.last()->text, "You cannot put of an apostrophe in your category.");
    EXPECT_EQ(list->count(), 3);

    click("Command4_0");
    EXPECT_EQ(dialogs.last()->text, "You cannot add the same payment mode twice.");
    EXPECT_EQ(comboItems(modes), (QStringList{"Card", "Cash"}));
    click("Command4_0");
    EXPECT_EQ(comboItems(modes), (QStringList{"Card", "Cash", QString(50, 'm')}));
    EXPECT_EQ(modes->currentText(), QString(50, 'm'));

    // Erasing: No changes nothing, Yes deletes the row only.
    clickCategory("Food");
    // No yes/no answer is scripted for this click, so the answer is No and Food stays.
    click("Command5_1");
    EXPECT_EQ(list->count(), 3);
    dialogs.answers = {platform::Answer::Yes, platform::Answer::Yes};
    click("Command5_1");
    EXPECT_EQ(listItems(), (QStringList{"Auto", "Zoo"}));
    EXPECT_EQ(list->currentItem()->text(), "Auto");
    EXPECT_EQ(count("SELECT count(*) FROM \"Type de dépenses\" WHERE \"Type dépenses\" = 'Food'"), 0);
    // Food's expense remains, though its category row is gone.
    EXPECT_EQ(count("SELECT count(*) FROM \"Dépenses\" WHERE \"Catégorie\" = 'Food'"), 1);

    modes->setCurrentIndex(modes->findText("Cash"));
    click("Command4_1");
    EXPECT_EQ(comboItems(modes), (QStringList{"Card", QString(50, 'm')}));
    // After the mode is erased, the first mode is selected.
    EXPECT_EQ(modes->currentIndex(), 0);
}

TEST_F(Form2Test, ErasingTheLastCategoryLeavesTheListEmpty)
{
    addCategory("Only");
    addMode("Cash");
    open();
    dialogs.answers = {platform::Answer::Yes};
    click("Command5_1");
    // Erasing the only category empties the list, and a later save asks for a category again.
    EXPECT_EQ(list->count(), 0);
    typeAmount("100");
    click("BtnEnregistrer");
    EXPECT_TRUE(dialogs.messageTexts().contains("Please add a category."));
}

TEST_F(Form2Test, NamesWithApostrophesFromElsewhereWork)
{
    // These rows are inserted directly, so the apostrophe rule for typed names does not apply, and
    // loading, saving and erasing must still work.
    addCategory("Chez l'épicier");
    addMode("Carte d'achat");
    addExpense("Chez l'épicier", QDate(2026, 3, 1), "5", "L'Étal");
    open();
    EXPECT_EQ(comboItems(stores), QStringList{"L'Étal"});
    EXPECT_EQ(modes->currentText(), "Carte d'achat");
    typeAmount("250");
    click("BtnEnregistrer");
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    // The save puts the store shown, L'Étal, into Commerce1.
    EXPECT_EQ(value("SELECT Commerce1 FROM \"Type de dépenses\""), "L'Étal");
    dialogs.answers = {platform::Answer::Yes};
    click("Command5_1");
    EXPECT_EQ(count("SELECT count(*) FROM \"Type de dépenses\""), 0);
}

TEST_F(CalendrierTest, WritesBackIntoThePurchaseDateInEveryFormat)
{
    open();
    // Each date type in turn: the format is set in the session before the dates are filled and the
    // pop-up opened.
    const QStringList& patterns = budget::DateTypes();
    for (int i = 0; i < patterns.size(); ++i) {
        session.dateFormat = patterns[i];
        form->FillPurchaseDates(QDate(2026, 3, 5));
        form->openCalendar();
        ASSERT_NE(calendar(), nullptr) << i;
        EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow)->objectName(), "Calendrier");
        EXPECT_EQ(calendar()->selectedDate(), QDate(2026, 3, 5)) << i;
        calendar()->setSelectedDate(QDate(2026, 4, 20));
        // The date box keeps the type chosen by the session's format and shows the picked date in
        // that format.
        EXPECT_EQ(date->currentIndex(), i);
        EXPECT_EQ(date->currentText(), budget::formatDate(QDate(2026, 4, 20), patterns[i]));
        EXPECT_EQ(form->calendarDate(), QDate(2026, 4, 20)) << i;

        // Enter closes the pop-up.
        auto* view = calendar()->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        // Enter in the day view closes the pop-up; settle lets the deferred deletion finish before
        // the check.
        QTest::keyClick(view, Qt::Key_Return);
        settle();
        EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow), nullptr) << i;
    }
}

TEST_F(CalendrierTest, MonthSelectorClickAndDeactivation)
{
    open();
    form->openCalendar();
    ASSERT_NE(calendar(), nullptr);
    QWidget* frame = workspace.findWindow(expenses::CalendarWindow)->parentWidget();
    // The pop-up's frame sits at the position the form gives for it.
    EXPECT_EQ(frame->pos(), form->calendarPosition().value());

    calendar()->setCurrentPage(2026, 5);
    // Changing the page to May keeps the day, giving 15 May 2026.
    EXPECT_EQ(form->calendarDate(), QDate(2026, 5, 15));
    EXPECT_NE(calendar(), nullptr);

    auto* view = calendar()->findChild<QTableView*>();
    // Any May day other than the 15th is enough; the click picks it and closes the pop-up.
    const QRect cell = view->visualRect(view->model()->index(3, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow), nullptr);
    EXPECT_EQ(form->calendarDate().month(), 5);
    EXPECT_NE(form->calendarDate().day(), 15);

    form->openCalendar();
    auto* popup = dynamic_cast<platform::WorkingWindow*>(workspace.findWindow(expenses::CalendarWindow));
    ASSERT_NE(popup, nullptr);
    // A deactivated pop-up closes.
    popup->deactivated();
    settle();
    EXPECT_EQ(workspace.findWindow(expenses::CalendarWindow), nullptr);
}

TEST_F(CalendrierTest, ATargetWithoutItsWindowGetsNothing)
{
    open();
    // Opened by the workspace rather than by the form, the calendar has no client, so the date
    // picked never reaches the form.
    workspace.showWindow(expenses::CalendarWindow);
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2026, 3, 15));
    calendar()->setSelectedDate(QDate(2026, 1, 2));
    EXPECT_EQ(form->calendarDate(), QDate(2026, 3, 15));
}

// The search and results windows in the real main window: criteria through
// the controls, the results grid and statistics line, the "&Table" menu's
// commands and renaming from the lists.
#include "AppFixtures.h"

#include "expenses/Calendrier.h"
#include "expenses/Install.h"
#include "income/Install.h"
#include "platform/AmountEdit.h"
#include "search/Install.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace app_testing;
using testing_support::namedChild;

namespace {

class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = env.file(QStringLiteral("search.bgd"));
        main = openInMainWindow(env, QStringLiteral("search.bgd"), QStringLiteral(
                    "INSERT INTO Mode VALUES ('Cash'), ('Visa');"
                    "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\", MontMaxMois) VALUES "
                    "('Food', 'Cash', 2000000), ('Rent', 'Visa', 0), ('Car', 'Cash', 0);"
                    "INSERT INTO \"Dépenses\" VALUES "
                    "('Food', '2026-03-02', 100000, 'Cash', 'Bread', 'Metro', 'Laval'),"
                    "('Food', '2026-03-10', 25000, 'Visa', NULL, NULL, NULL),"
                    "('Rent', '2026-03-01', 75000, 'Visa', 'March rent', NULL, NULL),"
                    "('Car', '2025-12-24', 5000, 'Cash', 'Gas', 'Shell', NULL);"
                    "INSERT INTO Suivi VALUES ('Food', 2026, 'MARCH', 0, 2000000)"));
        ASSERT_NE(main, nullptr);
        trigger(*main, "AfficherCon");
        form = main->findChild<QWidget*>(QStringLiteral("Form1"));
        ASSERT_NE(form, nullptr);
    }

    template <typename T>
    T* control(const char* name) const
    {
        return namedChild<T>(form, name);
    }
    QStringList items(const char* list) const
    {
        QStringList names;
        const auto* l = control<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i)
            names << l->item(i)->text();
        return names;
    }
    void check(const char* list, const QString& name) const
    {
        for (QListWidgetItem* item : control<QListWidget>(list)->findItems(name, Qt::MatchExactly))
            item->setCheckState(Qt::Checked);
    }
    QWidget* results() const { return main->findChild<QWidget*>(QStringLiteral("Form3")); }
    QTableView* grid() const { return results() ? namedChild<QTableView>(results(), "DBGrid1") : nullptr; }
    QStringList column(int c) const
    {
        QStringList cells;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            cells << grid()->model()->index(row, c).data().toString();
        return cells;
    }
    QStringList statistics() const
    {
        QStringList texts;
        for (int i = 2; i <= 6; ++i)
            texts << main->findChild<QFrame*>(QStringLiteral("Status2"))
                         ->findChild<QLabel*>(QStringLiteral("Label%1").arg(i))
                         ->text();
        return texts;
    }
    bool statisticsShown() const { return main->findChild<QFrame*>(QStringLiteral("Status2"))->isVisible(); }
    // A click on a check box's indicator.
    void tick(const char* name) const
    {
        auto* box = control<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void search() const { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }
    qint64 scalar(const QString& sql) const
    {
        budget::Statement statement = env.session.db.prepare(sql);
        return statement.next() ? statement.integer(0) : -1;
    }

    AppEnvironment env;
    QString path;
    std::unique_ptr<app::MDIForm1> main;
    QWidget* form = nullptr;
};

TEST_F(SearchWindowTest, OpensWithTheDefaultsOfTheCurrentMonth)
{
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2026-03-01");
    EXPECT_EQ(control<QLineEdit>("MaskAchat")->text(), "2026-03-15");
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), "Purchase date");
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option3_2")->isChecked());
    EXPECT_FALSE(control<platform::AmountEdit>("Text1")->isEnabled());
    EXPECT_EQ(control<platform::AmountEdit>("Text2")->text(), "0.00");
    EXPECT_EQ(items("List1"), (QStringList{"Food", "Rent"}));
    EXPECT_EQ(items("List2"), (QStringList{"Cash", "Visa"}));
    EXPECT_TRUE(menuEnabled(*main, "ExecuterRequete"));
    EXPECT_TRUE(menuEnabled(*main, "Calendrier2"));
    EXPECT_FALSE(menuVisible(*main, "Tableau"));
}

TEST_F(SearchWindowTest, TheRangeControlsChangeTheDatesAndTheLists)
{
    // Moving a counter selects its option.
    control<QScrollBar>("VScroll4")->setValue(2);
    EXPECT_TRUE(control<QRadioButton>("Option3_3")->isChecked());
    EXPECT_EQ(control<QLabel>("Label8")->text(), "2");
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2025-01-01");
    EXPECT_EQ(items("List1"), (QStringList{"Car", "Food", "Rent"}));

    tick("Check3");
    EXPECT_EQ(control<QLineEdit>("De")->text(), "1900-01-01");
    EXPECT_EQ(control<QLineEdit>("MaskAchat")->text(), "2100-01-01");
    EXPECT_FALSE(control<QScrollBar>("VScroll1")->isEnabled());
    EXPECT_FALSE(menuEnabled(*main, "Calendrier2"));
    tick("Check3");
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2025-01-01");
    EXPECT_EQ(control<QLineEdit>("MaskAchat")->text(), "2026-03-15");
    EXPECT_TRUE(menuEnabled(*main, "Calendrier2"));
}

TEST_F(SearchWindowTest, TheCalendarChoosesTheEndDate)
{
    trigger(*main, "Calendrier2");
    QWidget* calendar = main->findWindow(expenses::CalendarWindow);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(qobject_cast<expenses::Calendrier*>(calendar)->client(),
              dynamic_cast<platform::CalendarClient*>(main->findWindow(search::SearchWindow)));
    calendar->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 2, 10));
    EXPECT_EQ(control<QLineEdit>("MaskAchat")->text(), "2026-02-10");
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2026-02-01");
    EXPECT_TRUE(items("List1").isEmpty());
}

TEST_F(SearchWindowTest, TheAmountRangeIsCheckedForItsOrder)
{
    tick("Check4");
    auto* lowest = control<platform::AmountEdit>("Text1");
    auto* highest = control<platform::AmountEdit>("Text2");
    ASSERT_TRUE(lowest->isEnabled());
    lowest->setFocus();
    QTest::keyClicks(lowest, "1235");
    QTest::keyClick(lowest, Qt::Key_Tab);
    EXPECT_TRUE(highest->hasFocus());
    QTest::keyClicks(highest, "1234");
    control<QLineEdit>("Text3")->setFocus();
    ASSERT_NE(env.dialogs.last(), nullptr);
    EXPECT_EQ(env.dialogs.last()->text, "The top amount must be smaller or equal to the bottom amount.");
    EXPECT_TRUE(highest->hasFocus());

    env.dialogs.shown.clear();
    QTest::keyClick(highest, Qt::Key_Backspace);
    QTest::keyClicks(highest, "5");
    control<QLineEdit>("Text3")->setFocus(); // 12.35 to 12.35 passes
    EXPECT_TRUE(env.dialogs.shown.empty());
    EXPECT_TRUE(items("List1").isEmpty());
}

TEST_F(SearchWindowTest, AKeywordDropsApostrophesAndRefillsTheLists)
{
    auto* description = control<QLineEdit>("Text3");
    description->setFocus();
    QTest::keyClicks(description, "it's BRE");
    EXPECT_EQ(description->text(), "its BRE");
    description->clear();
    QTest::keyClicks(description, "bre");
    control<QLineEdit>("Text4")->setFocus();
    EXPECT_EQ(items("List1"), (QStringList{"Food"}));
    EXPECT_EQ(items("List2"), (QStringList{"Cash"}));
}

TEST_F(SearchWindowTest, ASearchListsTheResultsWithTheirStatistics)
{
    main->resize(850, 930);
    search();
    ASSERT_NE(grid(), nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(column(1), (QStringList{"2026-03-10", "2026-03-02", "2026-03-01"})); // newest first
    EXPECT_EQ(column(2), (QStringList{"2.50$", "10.00$", "7.50$"}));
    QStringList captions;
    for (int c = 0; c < 7; ++c)
        captions << grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Category", "Purchase date", "Amount", "Payment mode", "Description", "Store",
                                     "City"}));
    EXPECT_EQ(statistics(), (QStringList{"Minimum : 2.50$", "Maximum : 10.00$", "Average : 6.67$", "Total : 20.00$",
                                         "Expense count : 3"}));
    EXPECT_TRUE(statisticsShown());
    EXPECT_TRUE(menuVisible(*main, "Tableau"));
    EXPECT_FALSE(menuEnabled(*main, "Exporter"));
    // The results fill the working area without making it scroll.
    EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(main->mdiArea()->verticalScrollBar()->isVisible());

    // A heading click sorts ascending, twice the same.
    for (int click = 0; click < 2; ++click) {
        const QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        EXPECT_EQ(column(2), (QStringList{"2.50$", "7.50$", "10.00$"}));
    }

    // Back to the criteria: the results close, the criteria are kept, and
    // the search window keeps its own frame.
    trigger(*main, "AfficherCon");
    flushDeletes();
    EXPECT_EQ(results(), nullptr);
    EXPECT_FALSE(statisticsShown());
    EXPECT_FALSE(menuVisible(*main, "Tableau"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->parentWidget()->isMaximized());

    // So does any window that takes the results' place.
    search();
    ASSERT_NE(grid(), nullptr);
    trigger(*main, "Revenues");
    QWidget* income = main->findWindow(income::IncomeWindow);
    ASSERT_NE(income, nullptr);
    EXPECT_FALSE(income->parentWidget()->isMaximized());
}

TEST_F(SearchWindowTest, CheckedNamesRestrictTheSearch)
{
    check("List2", QStringLiteral("Visa"));
    check("List1", QStringLiteral("Food"));
    search();
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(column(2), (QStringList{"2.50$"}));
}

TEST_F(SearchWindowTest, NothingFoundKeepsTheCriteria)
{
    control<QScrollBar>("VScroll1")->setValue(2); // the last two days: nothing
    EXPECT_TRUE(items("List1").isEmpty());
    search();
    EXPECT_EQ(env.dialogs.last()->title, "Cancelled search");
    EXPECT_EQ(env.dialogs.last()->text, "Your search criteria doesn't give any expense.");

    control<QScrollBar>("VScroll1")->setValue(15);
    check("List1", QStringLiteral("Rent"));
    check("List2", QStringLiteral("Cash"));
    search();
    EXPECT_EQ(env.dialogs.last()->title, "Check your search criteria well.");
    EXPECT_EQ(env.dialogs.last()->text, "No expense corresponds to your request.");
    flushDeletes();
    EXPECT_EQ(results(), nullptr);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SearchWindowTest, HiddenFieldsStayHiddenThroughSortsSearchesAndRestarts)
{
    search();
    ASSERT_NE(grid(), nullptr);
    trigger(*main, "Montant"); // F4
    EXPECT_TRUE(grid()->isColumnHidden(2));
    EXPECT_FALSE(main->menuItem(QStringLiteral("Montant"))->isChecked());
    EXPECT_TRUE(env.readFile(env.optionsPath()).contains("Amount=False"));
    grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(grid()->isColumnHidden(2));

    trigger(*main, "AfficherCon");
    search();
    ASSERT_NE(grid(), nullptr);
    EXPECT_TRUE(grid()->isColumnHidden(2));
    EXPECT_FALSE(grid()->isColumnHidden(1));

    main.reset();
    env.session.columns = {};
    auto again = env.makeMainWindow();
    startOn(*again, path);
    EXPECT_FALSE(env.session.columns.showAmount);
    EXPECT_FALSE(again->menuItem(QStringLiteral("Montant"))->isChecked());
}

TEST_F(SearchWindowTest, ErasingAsksFirst)
{
    search();
    ASSERT_NE(grid(), nullptr);
    grid()->setCurrentIndex(grid()->model()->index(1, 0)); // 10.00 on 2 March
    env.dialogs.answers = {platform::Answer::No};
    trigger(*main, "EffacerDep");
    EXPECT_EQ(env.dialogs.last()->title, "Erase an expense");
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 4);
    EXPECT_TRUE(grid()->hasFocus());

    env.dialogs.answers = {platform::Answer::Yes};
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100000")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 3);
    EXPECT_EQ(column(2), (QStringList{"2.50$", "7.50$"}));
    // The search's statistics stay while its results are shown.
    EXPECT_TRUE(statisticsShown());
    EXPECT_EQ(statistics().last(), "Expense count : 3");

    // The last rows go too; then there is nothing to erase.
    for (int i = 0; i < 2; ++i) {
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, "EffacerDep");
    }
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    trigger(*main, "EffacerDep");
    EXPECT_EQ(env.dialogs.last()->text, "Please select the expense that you want to be erased.");
    trigger(*main, "ModifDep"); // nothing to modify: nothing happens
    trigger(*main, "mDescription");
    EXPECT_EQ(env.dialogs.last()->text, "Please select the expense that you want to be erased.");
}

TEST_F(SearchWindowTest, ViewsTheDescription)
{
    search();
    ASSERT_NE(grid(), nullptr);
    trigger(*main, "mDescription"); // 10 March: none
    EXPECT_EQ(env.dialogs.last()->text, "This expense does not have a description.");
    grid()->setCurrentIndex(grid()->model()->index(2, 0));
    trigger(*main, "mDescription");
    EXPECT_EQ(env.dialogs.last()->title, "Active expense description");
    EXPECT_EQ(env.dialogs.last()->text, "March rent");
}

TEST_F(SearchWindowTest, ModifyingKeepsTheExpenseUntilItsNewVersionIsSaved)
{
    search();
    ASSERT_NE(grid(), nullptr);
    grid()->setCurrentIndex(grid()->model()->index(1, 0)); // Food, 10.00, Cash, Bread, Metro, Laval
    trigger(*main, "ModifDep");
    EXPECT_EQ(env.dialogs.last()->text, "Save this expense to record your changes; until then it stays as it was.");
    flushDeletes();
    EXPECT_EQ(results(), nullptr);
    auto* entry = main->findChild<QWidget*>(QStringLiteral("Form2"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(namedChild<QLabel>(entry, "Label1")->text(), "Expense modification");
    EXPECT_EQ(namedChild<QListWidget>(entry, "List1")->currentItem()->text(), "Food");
    EXPECT_EQ(namedChild<QComboBox>(entry, "MaskAchat")->currentText(), "2026-03-02");
    EXPECT_EQ(namedChild<QComboBox>(entry, "ComboMode")->currentText(), "Cash");
    EXPECT_EQ(namedChild<QComboBox>(entry, "Combo1")->currentText(), "Metro");
    EXPECT_EQ(namedChild<QComboBox>(entry, "Combo2")->currentText(), "Laval");
    auto* amount = namedChild<platform::AmountEdit>(entry, "TxtMontant");
    EXPECT_EQ(amount->text(), "10.00");

    // Leaving without saving keeps it as it was.
    trigger(*main, "AfficherCon");
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100000")), 1);

    // Saving replaces it: one row, none lost.
    trigger(*main, "AfficherDep");
    ASSERT_TRUE(entry->isVisible());
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, "5");
    QTest::mouseClick(namedChild<QPushButton>(entry, "BtnEnregistrer"), Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100000")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100500 AND Commerce = 'Metro' "
                                    "AND DateAchat = '2026-03-02'")),
              1);
    EXPECT_EQ(namedChild<QLabel>(entry, "Label1")->text(), "New expense");
}

TEST_F(SearchWindowTest, ModifyingAnExpenseOfAGoneModeAddsTheMode)
{
    env.session.db.exec(QStringLiteral("DELETE FROM Mode WHERE Mode = 'Visa'"));
    search();
    ASSERT_NE(grid(), nullptr); // first row: Food, 2.50, Visa
    trigger(*main, "ModifDep");
    auto* entry = main->findChild<QWidget*>(QStringLiteral("Form2"));
    auto* modes = namedChild<QComboBox>(entry, "ComboMode");
    EXPECT_EQ(modes->currentText(), "Visa");
    EXPECT_EQ(modes->currentIndex(), modes->count() - 1);
}

TEST_F(SearchWindowTest, RenamesAndMergesFromTheLists)
{
    trigger(*main, "Modifier");
    EXPECT_TRUE(env.dialogs.last()->text.startsWith("From now on, click on a category or a payment mode to rename it.  "));
    const auto clickName = [&](const char* list, const QString& name) {
        auto* l = control<QListWidget>(list);
        const QList<QListWidgetItem*> found = l->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found.first()).center());
    };

    env.dialogs.promptAnswers = {QString(51, QChar('x'))};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.last()->text, "Your new category is too long.");
    env.dialogs.promptAnswers = {QStringLiteral("Jo's")};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.last()->text, "You cannot include an apostrophe in your category ");
    env.dialogs.promptAnswers = {QString(QChar(0)) + QString(300, QChar('n'))};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.last()->text,
              "You cannot include a control character (a line break, a tab...) in your category.");
    // The file counts characters: 50 emoji are 50 of them.
    const QString emoji = QString::fromUcs4(std::u32string(50, U'\U0001F600').c_str(), 50);
    env.dialogs.promptAnswers = {emoji};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_TRUE(items("List1").contains(emoji));
    trigger(*main, "Modifier");
    env.dialogs.promptAnswers = {QStringLiteral("Food")};
    clickName("List1", emoji);
    EXPECT_TRUE(items("List1").contains("Food"));
    trigger(*main, "Modifier");

    env.dialogs.promptAnswers = {QStringLiteral("Groceries")};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.shown.back().kind, "prompt");
    EXPECT_EQ(env.dialogs.shown.back().title, "Modification of a category Food");
    EXPECT_EQ(items("List1"), (QStringList{"Groceries", "Rent"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Suivi WHERE \"Type dépenses\" = 'Groceries'")), 1);
    flushDeletes();
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("Form2")), nullptr);

    // A completed rename ends the mode: a click only checks.
    const qsizetype prompts = env.dialogs.shown.size();
    clickName("List1", QStringLiteral("Rent"));
    EXPECT_EQ(env.dialogs.shown.size(), prompts);

    trigger(*main, "Modifier");
    env.dialogs.promptAnswers = {QStringLiteral("visa")};
    clickName("List2", QStringLiteral("Cash"));
    EXPECT_EQ(items("List2"), (QStringList{"Visa"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Mode")), 1);

    // An empty answer ends the mode.
    trigger(*main, "Modifier");
    env.dialogs.promptAnswers = {QString()};
    clickName("List1", QStringLiteral("Rent"));
    const qsizetype after = env.dialogs.shown.size();
    clickName("List1", QStringLiteral("Rent"));
    EXPECT_EQ(env.dialogs.shown.size(), after);
}

} // namespace

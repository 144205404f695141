// The search and results windows in the real main window: criteria through
// the controls, the results grid and statistics line, the "&Table" menu's
// commands and renaming from the lists.
#include "AppFixtures.h"

#include "expenses/ExpenseSaving.h"
#include "platform/AmountEdit.h"
#include "search/Form1.h"
#include "search/Form3.h"
#include "search/ResultsModel.h"
#include "expenses/Calendrier.h"
#include "expenses/Install.h"
#include "income/Install.h"
#include "search/Install.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace app_testing;
using testing_support::namedChild;

namespace {

// The fixture opens a fresh "search.bgd" budget with two modes, three categories, four expenses
// and a Suivi row for Food, then shows the search window. Three expenses fall in the month the
// window opens on, and Car's lies in December of the year before. The expected dates take the end
// date the window opens with as the fifteenth of that month.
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
        // Controls are looked up by object name under the search window.
        return namedChild<T>(form, name);
    }
    QStringList items(const char* list) const
    {
        // Texts are collected in the order the list shows them.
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
    // Where the check box of a listed name is, in its list's viewport.
    QPoint checkBoxOf(const char* list, const QString& name) const
    {
        auto* l = control<QListWidget>(list);
        const QList<QListWidgetItem*> found = l->findItems(name, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        if (found.isEmpty())
            return {};
        QStyleOptionViewItem option;
        option.initFrom(l->viewport());
        option.rect = l->visualItemRect(found.first());
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = name;
        return l->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, l).center();
    }
    Qt::CheckState checkOf(const char* list, const QString& name) const
    {
        const QList<QListWidgetItem*> found = control<QListWidget>(list)->findItems(name, Qt::MatchExactly);
        // PartiallyChecked stands for a name that is not listed; the tests never expect it for a
        // listed name.
        return found.isEmpty() ? Qt::PartiallyChecked : found.first()->checkState();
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
    // Labels 2 to 6 of the "Status2" frame hold the minimum, maximum, average, total and expense
    // count.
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
        // The click falls six pixels from the left edge, halfway down, where the indicator sits
        // rather than the text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // This helper asserts nothing; callers check grid() or the dialogs themselves.
    void search() const { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }
    qint64 scalar(const QString& sql) const
    {
        budget::Statement statement = env.session.db.prepare(sql);
        // -1 is returned when the query gives no row, so a real count of zero can be told apart.
        return statement.next() ? statement.integer(0) : -1;
    }

    AppEnvironment env;
    QString path;
    std::unique_ptr<app::MDIForm1> main;
    QWidget* form = nullptr;
};

TEST_F(SearchWindowTest, OpensWithTheDefaultsOfTheCurrentMonth)
{
    // The start date is the first of the month and the end date is the fifteenth.
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2026-03-01");
    EXPECT_EQ(control<QLineEdit>("MaskAchat")->text(), "2026-03-15");
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), "Purchase date");
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option3_2")->isChecked());
    // The lower amount stays disabled until "Check4" is ticked.
    EXPECT_FALSE(control<platform::AmountEdit>("Text1")->isEnabled());
    EXPECT_EQ(control<platform::AmountEdit>("Text2")->text(), "0.00");
    // The lists hold only names used by expenses in the date range. Car's December expense is
    // outside it, so Car is not listed.
    EXPECT_EQ(items("List1"), (QStringList{"Food", "Rent"}));
    EXPECT_EQ(items("List2"), (QStringList{"Cash", "Visa"}));
    EXPECT_TRUE(menuEnabled(*main, "ExecuterRequete"));
    EXPECT_TRUE(menuEnabled(*main, "Calendrier2"));
    // The "Tableau" menu only appears with a results window.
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

    // "Check3" opens the range to every date and disables the counters and the calendar entry.
    // Unticking it brings back the range that was there before.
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

// The counters' upper arrow counts up, by mouse, keyboard and wheel alike.
TEST_F(SearchWindowTest, TheCountersUpperArrowCountsUp)
{
    auto* bar = control<QScrollBar>("VScroll1");
    auto* count = control<QLabel>("Label7");
    // The slider option mirrors the bar's state so that the style gives the same arrow rectangles
    // it paints.
    const auto arrow = [&](QStyle::SubControl which) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, which, bar).center();
    };
    const QPoint upper = arrow(QStyle::SC_ScrollBarSubLine);
    const QPoint lower = arrow(QStyle::SC_ScrollBarAddLine);
    // SubLine has to be the upper arrow, the one the test treats as up.
    ASSERT_LT(upper.y(), lower.y());

    // The count stays at 1, its lowest value, on a downward click.
    QTest::mouseClick(bar, Qt::LeftButton, {}, lower); // at 1: nothing
    EXPECT_EQ(count->text(), "1");
    // One step up selects the days option and makes the range the last two days, counting the end
    // date: the fourteenth to the fifteenth.
    QTest::mouseClick(bar, Qt::LeftButton, {}, upper);
    EXPECT_EQ(count->text(), "2");
    EXPECT_TRUE(control<QRadioButton>("Option3_0")->isChecked());
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2026-03-14");
    QTest::mouseClick(bar, Qt::LeftButton, {}, upper);
    EXPECT_EQ(count->text(), "3");
    QTest::mouseClick(bar, Qt::LeftButton, {}, lower);
    EXPECT_EQ(count->text(), "2");

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(count->text(), "3");
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(count->text(), "2");
    // A delta of +120 is one notch upward. The number of steps a notch takes depends on the
    // platform, so only the direction is checked.
    QWheelEvent wheelUp(QPointF(upper), bar->mapToGlobal(QPointF(upper)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheelUp);
    EXPECT_GT(count->text().toInt(), 2);
}

// Names are listed as a person reads them: letter case and accents aside
// first, whatever the locale's own collation (none in the C locale).
TEST_F(SearchWindowTest, TheListsReadInReadingOrder)
{
    // With the C locale the system collation gives no help. The scope guard restores the default
    // locale even when an assertion ends the test early.
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    // All expenses are replaced by names that mix letter case and accents, so the lists must order
    // them without the locale's help.
    env.session.db.exec(QStringLiteral(
        "DELETE FROM \"Dépenses\"; INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) VALUES "
        "('Banana', '2026-03-01', 100, 'visa'), ('Zebra', '2026-03-01', 100, 'Cash'), "
        "('apple', '2026-03-01', 100, 'Écu'), ('cherry', '2026-03-01', 100, 'eco'), "
        "('Éclat', '2026-03-01', 100, 'Bank'), ('éclair', '2026-03-01', 100, 'Visa')"));
    qobject_cast<search::Form1*>(form)->refillLists();
    // With case and accents set aside, "éclair" comes before "Éclat" because "eclair" sorts before
    // "eclat".
    EXPECT_EQ(items("List1"), (QStringList{"apple", "Banana", "cherry", "éclair", "Éclat", "Zebra"}));
    // "visa" and "Visa" stay as two entries, which makes five. Only the first four are compared
    // because the order of that tie is not fixed.
    EXPECT_EQ(items("List2").size(), 5);
    EXPECT_EQ(items("List2").mid(0, 4), (QStringList{"Bank", "Cash", "eco", "Écu"}));

    // Adding the names to the category table makes the entry window list them next to Car, Food
    // and Rent.
    env.session.db.exec(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES "
                                       "('Banana'), ('Zebra'), ('apple'), ('cherry'), ('Éclat'), ('éclair')"));
    // flushDeletes runs the deferred deletion, so "AfficherDep" then builds a new entry window.
    main->closeWindow(expenses::EntryWindow); // built afresh on these categories
    flushDeletes();
    trigger(*main, "AfficherDep");
    auto* entry = main->findChild<QWidget*>(QStringLiteral("Form2"));
    ASSERT_NE(entry, nullptr);
    QStringList categories;
    for (int row = 0; row < namedChild<QListWidget>(entry, "List1")->count(); ++row)
        categories << namedChild<QListWidget>(entry, "List1")->item(row)->text();
    EXPECT_EQ(categories, (QStringList{"apple", "Banana", "Car", "cherry", "éclair", "Éclat", "Food", "Rent", "Zebra"}));
}

TEST_F(SearchWindowTest, TheCalendarChoosesTheEndDate)
{
    trigger(*main, "Calendrier2");
    QWidget* calendar = main->findWindow(expenses::CalendarWindow);
    ASSERT_NE(calendar, nullptr);
    // The calendar reports its choice to the search window, its client.
    EXPECT_EQ(qobject_cast<expenses::Calendrier*>(calendar)->client(),
              dynamic_cast<platform::CalendarClient*>(main->findWindow(search::SearchWindow)));
    calendar->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 2, 10));
    // The chosen date becomes the end date, and the start moves to the first of that month.
    // February has no expense, so the list empties.
    EXPECT_EQ(control<QLineEdit>("MaskAchat")->text(), "2026-02-10");
    EXPECT_EQ(control<QLineEdit>("De")->text(), "2026-02-01");
    EXPECT_TRUE(items("List1").isEmpty());
}

TEST_F(SearchWindowTest, TheAmountRangeIsCheckedForItsOrder)
{
    // Ticking "Check4" enables the lower amount.
    tick("Check4");
    auto* lowest = control<platform::AmountEdit>("Text1");
    auto* highest = control<platform::AmountEdit>("Text2");
    ASSERT_TRUE(lowest->isEnabled());
    lowest->setFocus();
    // Typing "1235" gives 12.35 and "1234" gives 12.34 below, an upper amount under the lower one.
    QTest::keyClicks(lowest, "1235");
    QTest::keyClick(lowest, Qt::Key_Tab);
    EXPECT_TRUE(highest->hasFocus());
    QTest::keyClicks(highest, "1234");
    // The order is checked when focus leaves the upper amount. The message is shown and focus is
    // sent back there.
    control<QLineEdit>("Text3")->setFocus();
    ASSERT_NE(env.dialogs.last(), nullptr);
    EXPECT_EQ(env.dialogs.last()->text, "The top amount must be smaller or equal to the bottom amount.");
    EXPECT_TRUE(highest->hasFocus());

    env.dialogs.shown.clear();
    // Backspace and then 5 turns 12.34 into 12.35. Equal bounds are accepted, and no expense
    // matches them.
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
    // The apostrophe is dropped as it is typed.
    QTest::keyClicks(description, "it's BRE");
    EXPECT_EQ(description->text(), "its BRE");
    description->clear();
    // The match ignores letter case: "bre" finds "Bread". The lists refill with that expense's
    // category and mode once focus leaves the field.
    QTest::keyClicks(description, "bre");
    control<QLineEdit>("Text4")->setFocus();
    EXPECT_EQ(items("List1"), (QStringList{"Food"}));
    EXPECT_EQ(items("List2"), (QStringList{"Cash"}));
}

// Typing a keyword refills the lists; a click on a name's box right after
// (before the pause that refills them) changes the name clicked, and the
// refill keeps its check.
TEST_F(SearchWindowTest, TheNameClickedIsTheNameChecked)
{
    tick("Check3"); // every date: Car, Food, Rent
    auto* description = control<QLineEdit>("Text3");
    QTest::mouseClick(description, Qt::LeftButton);
    // "r" matches "Bread" and "March rent", which would leave Food and Rent once the lists refill.
    QTest::keyClicks(description, "r"); // Bread and March rent: Food and Rent
    auto* list = control<QListWidget>("List1");
    ASSERT_EQ(items("List1"), (QStringList{"Car", "Food", "Rent"}));
    const QPoint food = checkBoxOf("List1", QStringLiteral("Food"));
    // The press lands on Food's box before the refill. The refill must not rebuild the list while
    // the button is down, or the release would fall on another name.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, food);
    QTest::qWait(600); // the pause in typing passes while the button is down
    EXPECT_EQ(items("List1"), (QStringList{"Car", "Food", "Rent"})) << "the list moved under the click";
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, food);
    // waitFor polls until the refill after the release has run. Food keeps the check it got from
    // the click.
    ASSERT_TRUE(waitFor([&] { return items("List1") == QStringList{"Food", "Rent"}; }));
    EXPECT_EQ(checkOf("List1", QStringLiteral("Food")), Qt::Checked);
    EXPECT_EQ(checkOf("List1", QStringLiteral("Rent")), Qt::Unchecked);
    // The search is restricted to the checked Food and to the keyword, which gives only "Bread".
    search();
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(column(0), QStringList{"Food"});
    EXPECT_EQ(column(4), QStringList{"Bread"});

    // Typing again, then waiting: the list follows after the pause.
    trigger(*main, "AfficherCon");
    // The keyword is kept, and "ent" makes it "rent". After the pause only Rent is left.
    QTest::mouseClick(description, Qt::LeftButton);
    QTest::keyClicks(description, "ent");
    ASSERT_TRUE(waitFor([&] { return items("List1") == QStringList{"Rent"}; }));
}

TEST_F(SearchWindowTest, InRenameModeAClickOnlyRenames)
{
    // Outside rename mode a click on the box checks the name.
    auto* list = control<QListWidget>("List1");
    // Rent is checked here, and the later search relies on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBoxOf("List1", QStringLiteral("Rent")));
    ASSERT_EQ(checkOf("List1", QStringLiteral("Rent")), Qt::Checked);

    trigger(*main, "Modifier");
    // An empty prompt answer stands for Cancel.
    env.dialogs.promptAnswers = {QString()}; // Cancel
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBoxOf("List1", QStringLiteral("Food")));
    EXPECT_EQ(env.dialogs.last()->kind, "prompt");
    EXPECT_EQ(env.dialogs.last()->title, "Modification of a category Food");
    // In rename mode the click only prompts, so Food stays unchecked.
    EXPECT_EQ(checkOf("List1", QStringLiteral("Food")), Qt::Unchecked);
    // By keyboard: Space on the current name renames it instead of checking it.
    trigger(*main, "Modifier");
    env.dialogs.shown.clear();
    // The mode has to be entered again because the cancelled prompt ended it.
    list->setCurrentRow(1); // Rent
    list->setFocus();
    env.dialogs.promptAnswers = {QString()};
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_NE(env.dialogs.last(), nullptr);
    EXPECT_EQ(env.dialogs.last()->title, "Modification of a category Rent");
    // Rent keeps the check it had, and Space did not toggle it.
    EXPECT_EQ(checkOf("List1", QStringLiteral("Rent")), Qt::Checked);

    // The search that follows is not restricted to Food.
    search();
    ASSERT_NE(grid(), nullptr);
    // Only Rent is checked, so the search returns its expense alone.
    EXPECT_EQ(column(0), QStringList{"Rent"});
}

TEST_F(SearchWindowTest, OnlyTheKeyboardMovesOnFromTheLowerAmount)
{
    tick("Check4");
    auto* lowest = control<platform::AmountEdit>("Text1");
    auto* highest = control<platform::AmountEdit>("Text2");
    auto* description = control<QLineEdit>("Text3");
    // Ticking "Check4" moves focus to the lower amount.
    ASSERT_TRUE(lowest->hasFocus());
    QTest::keyClicks(lowest, "12");
    // A click moves focus out of the lower amount without sending it to the upper one, which stays
    // at 0.00.
    QTest::mouseClick(description, Qt::LeftButton);
    EXPECT_TRUE(description->hasFocus());
    QTest::keyClicks(description, "bread");
    EXPECT_EQ(description->text(), "bread");
    EXPECT_EQ(highest->text(), "0.00");

    // Enter and Tab go on to the upper amount; nothing is searched.
    highest->setText(QStringLiteral("99.00"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        QTest::mouseClick(lowest, Qt::LeftButton);
        ASSERT_TRUE(lowest->hasFocus());
        QTest::keyClick(lowest, key);
        EXPECT_TRUE(highest->hasFocus()) << key;
    }
    // Neither key ran a search, so no results window exists.
    EXPECT_EQ(results(), nullptr);
}

TEST_F(SearchWindowTest, ASearchListsTheResultsWithTheirStatistics)
{
    // The size is chosen so the results window can fill the working area; the scroll bar checks
    // below rely on it.
    main->resize(850, 930);
    search();
    ASSERT_NE(grid(), nullptr);
    EXPECT_FALSE(form->isVisible());
    // The default search lists the month's three expenses, newest first.
    EXPECT_EQ(column(1), (QStringList{"2026-03-10", "2026-03-02", "2026-03-01"})); // newest first
    EXPECT_EQ(column(2), (QStringList{"2.50$", "10.00$", "7.50$"}));
    QStringList captions;
    for (int c = 0; c < 7; ++c)
        captions << grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Category", "Purchase date", "Amount", "Payment mode", "Description", "Store",
                                     "City"}));
    // The average is 20.00 / 3 = 6.666..., shown rounded as 6.67$.
    EXPECT_EQ(statistics(), (QStringList{"Minimum : 2.50$", "Maximum : 10.00$", "Average : 6.67$", "Total : 20.00$",
                                         "Expense count : 3"}));
    EXPECT_TRUE(statisticsShown());
    EXPECT_TRUE(menuVisible(*main, "Tableau"));
    // The "Exporter" entry is disabled while the results are shown.
    EXPECT_FALSE(menuEnabled(*main, "Exporter"));
    // The results fill the working area without making it scroll.
    EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(main->mdiArea()->verticalScrollBar()->isVisible());

    // A heading click sorts ascending, twice the same.
    for (int click = 0; click < 2; ++click) {
        const QHeaderView* header = grid()->horizontalHeader();
        // A real mouse click on the amount heading is used, and the second click sorts the same
        // way rather than reversing the order.
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        EXPECT_EQ(column(2), (QStringList{"2.50$", "7.50$", "10.00$"}));
    }

    // Back to the criteria: the results close, the criteria are kept, and
    // the search window keeps its own frame.
    trigger(*main, "AfficherCon");
    // The results window is deleted later, so the deferred deletions are run before results() is
    // checked.
    flushDeletes();
    EXPECT_EQ(results(), nullptr);
    EXPECT_FALSE(statisticsShown());
    EXPECT_FALSE(menuVisible(*main, "Tableau"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->parentWidget()->isMaximized());

    // So does any window that takes the results' place.
    search();
    ASSERT_NE(grid(), nullptr);
    // Another window taking the results' place also opens unmaximized.
    trigger(*main, "Revenues");
    QWidget* income = main->findWindow(income::IncomeWindow);
    ASSERT_NE(income, nullptr);
    EXPECT_FALSE(income->parentWidget()->isMaximized());
}

// The grid's dates and amounts show whole, the largest amount the program
// takes and the longest date of the date format included.
TEST_F(SearchWindowTest, TheDatesAndAmountsShowWhole)
{
    // 9999999900 shows as 999999.99$, the largest amount per the comment above, and 100000000 as
    // 10000.00$. Each is dated in a different month.
    env.session.db.exec(QStringLiteral("INSERT INTO \"Dépenses\" VALUES "
                                       "('Food', '2026-03-14', 9999999900, 'Cash', NULL, NULL, NULL),"
                                       "('Food', '2025-09-28', 100000000, 'Cash', NULL, NULL, NULL)"));
    for (const char* format : {"YYYY-MM-DD", "D MMMM, YYYY"}) {
        SCOPED_TRACE(format);
        // The date format comes from the session and is read when the results are built.
        env.session.dateFormat = QString::fromLatin1(format);
        trigger(*main, "AfficherCon");
        flushDeletes();
        // Every date is searched so both new rows are found.
        tick("Check3");
        search();
        ASSERT_NE(grid(), nullptr);
        ASSERT_TRUE(column(2).contains("999999.99$"));
        ASSERT_TRUE(column(2).contains("10000.00$"));
        const QAbstractItemView* view = grid(); // what the rows ask of each column
        for (int c : {1, 2})
            EXPECT_GE(grid()->horizontalHeader()->sectionSize(c), view->sizeHintForColumn(c)) << c;
        // Unticking "Check3" after closing the results leaves the kept criteria as they were for
        // the next format's tick.
        trigger(*main, "AfficherCon");
        flushDeletes();
        tick("Check3");
    }
}

TEST_F(SearchWindowTest, CheckedNamesRestrictTheSearch)
{
    check("List2", QStringLiteral("Visa"));
    check("List1", QStringLiteral("Food"));
    search();
    ASSERT_NE(grid(), nullptr);
    // Only the Food expense paid by Visa, 2.50$, matches both lists.
    EXPECT_EQ(column(2), (QStringList{"2.50$"}));
}

TEST_F(SearchWindowTest, NothingFoundKeepsTheCriteria)
{
    // Two days, the fourteenth and the fifteenth, hold no expense, so the lists are empty.
    control<QScrollBar>("VScroll1")->setValue(2); // the last two days: nothing
    EXPECT_TRUE(items("List1").isEmpty());
    search();
    // A search with empty lists is refused with this message.
    EXPECT_EQ(env.dialogs.last()->title, "Cancelled search");
    EXPECT_EQ(env.dialogs.last()->text, "Your search criteria doesn't give any expense.");

    // Fifteen days bring back names to check. Rent paid in Cash matches no expense, which gives
    // the second message.
    control<QScrollBar>("VScroll1")->setValue(15);
    check("List1", QStringLiteral("Rent"));
    check("List2", QStringLiteral("Cash"));
    search();
    EXPECT_EQ(env.dialogs.last()->title, "Check your search criteria well.");
    EXPECT_EQ(env.dialogs.last()->text, "No expense corresponds to your request.");
    // No results window is left, and the criteria stay on screen.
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
    // Hiding the amount is written to the options file at once.
    EXPECT_TRUE(env.readFile(env.optionsPath()).contains("Amount=False"));
    // Sorting keeps the hidden column hidden.
    grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(grid()->isColumnHidden(2));

    trigger(*main, "AfficherCon");
    search();
    ASSERT_NE(grid(), nullptr);
    EXPECT_TRUE(grid()->isColumnHidden(2));
    EXPECT_FALSE(grid()->isColumnHidden(1));

    // Destroying the window and clearing the session's columns makes the new window's setting come
    // only from the options file.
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
    // No keeps the expense.
    env.dialogs.answers = {platform::Answer::No};
    trigger(*main, "EffacerDep");
    EXPECT_EQ(env.dialogs.last()->title, "Erase an expense");
    EXPECT_EQ(env.dialogs.last()->defaultAnswer, platform::Answer::No); // Enter keeps the expense
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 4);
    // The grid gets focus back after the question.
    EXPECT_TRUE(grid()->hasFocus());

    env.dialogs.answers = {platform::Answer::Yes};
    // Delete on the grid erases the current row just as the menu entry does.
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100000")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 3);
    EXPECT_EQ(column(2), (QStringList{"2.50$", "7.50$"}));
    // The statistics line describes the rows shown: the erased largest
    // amount is gone from it.
    EXPECT_TRUE(statisticsShown());
    // The statistics are computed from the rows that remain: 2.50 and 7.50 give an average of 5.00
    // and a total of 10.00.
    EXPECT_EQ(statistics(), (QStringList{"Minimum : 2.50$", "Maximum : 7.50$", "Average : 5.00$", "Total : 10.00$",
                                         "Expense count : 2"}));

    // The last rows go too; then there is nothing to erase.
    for (int i = 0; i < 2; ++i) {
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, "EffacerDep");
    }
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    // An empty grid shows zeros rather than nothing.
    EXPECT_EQ(statistics(), (QStringList{"Minimum : 0.00$", "Maximum : 0.00$", "Average : 0.00$", "Total : 0.00$",
                                         "Expense count : 0"}));
    trigger(*main, "EffacerDep");
    EXPECT_EQ(env.dialogs.last()->text, "Please select the expense that you want to be erased.");
    // With no row, the description entry shows the same request as an erase.
    trigger(*main, "ModifDep"); // nothing to modify: nothing happens
    trigger(*main, "mDescription");
    EXPECT_EQ(env.dialogs.last()->text, "Please select the expense that you want to be erased.");
}

TEST_F(SearchWindowTest, ViewsTheDescription)
{
    search();
    ASSERT_NE(grid(), nullptr);
    // The current row starts on the first row, the newest expense, which has no description.
    trigger(*main, "mDescription"); // 10 March: none
    EXPECT_EQ(env.dialogs.last()->text, "This expense does not have a description.");
    // Row 2 is the Rent expense.
    grid()->setCurrentIndex(grid()->model()->index(2, 0));
    trigger(*main, "mDescription");
    EXPECT_EQ(env.dialogs.last()->title, "Active expense description");
    EXPECT_EQ(env.dialogs.last()->text, "March rent");
}

TEST_F(SearchWindowTest, ModifyingKeepsTheExpenseUntilItsNewVersionIsSaved)
{
    search();
    ASSERT_NE(grid(), nullptr);
    // Row 1 is the Food expense of 10.00$ with every field filled.
    grid()->setCurrentIndex(grid()->model()->index(1, 0)); // Food, 10.00, Cash, Bread, Metro, Laval
    trigger(*main, "ModifDep");
    // The message says the expense stays as it was until saved. The status line repeats it.
    EXPECT_EQ(env.dialogs.last()->text, "Save this expense to record your changes; until then it stays as it was.");
    // The status line says the same while the entry window shows the expense.
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("Status1"))->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              env.dialogs.last()->text);
    // Modifying closes the results and opens the entry window filled with the expense.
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
    // Leaving the entry window without saving erases nothing: the 10.00$ row is still there.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100000")), 1);

    // Saving replaces it: one row, none lost.
    trigger(*main, "AfficherDep");
    ASSERT_TRUE(entry->isVisible());
    // Backspace and then 5 turn 10.00 into 10.05, stored as 100500.
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, "5");
    QTest::mouseClick(namedChild<QPushButton>(entry, "BtnEnregistrer"), Qt::LeftButton);
    // The count stays at 4 because the save replaced the row instead of adding one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100000")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\" WHERE Montant = 100500 AND Commerce = 'Metro' "
                                    "AND DateAchat = '2026-03-02'")),
              1);
    // After the save the entry window goes back to entering new expenses.
    EXPECT_EQ(namedChild<QLabel>(entry, "Label1")->text(), "New expense");
}

// A pending modification holds the expense's values: once that expense is
// erased, the next expense added takes its rowid, and the save must not
// replace that one.
TEST_F(SearchWindowTest, AModificationNeverReplacesTheExpenseThatTookItsRowid)
{
    const QString source = env.makeBudget(env.file(QStringLiteral("laptop.bgd")));
    budget::openBudget(source).exec(QStringLiteral(
        "INSERT INTO \"Dépenses\" VALUES ('Rent', '2026-02-01', 750000, 'Cheque', 'February rent', NULL, NULL)"));
    // Each taker adds a 75.00 Rent expense, stored as 750000: one through an import from
    // "laptop.bgd", the other through storeExpense. It lands after the erased expense.
    const std::vector<std::pair<const char*, std::function<void()>>> takers = {
        {"an import",
         [&] {
             env.dialogs.fileAnswers = {source};
             trigger(*main, "Exporter");
         }},
        {"a new save",
         [&] {
             expenses::ExpenseDraft draft;
             draft.category = QStringLiteral("Rent");
             draft.dateText = QStringLiteral("2026-02-01");
             draft.dateFormat = QStringLiteral("YYYY-MM-DD");
             draft.mode = QStringLiteral("Cheque");
             draft.amountText = QStringLiteral("75.00");
             draft.description = QStringLiteral("February rent");
             expenses::storeExpense(env.session.db, draft, QChar('.'));
         }},
    };
    for (const auto& [name, takeTheRowid] : takers) {
        SCOPED_TRACE(name);
        const QString newest = QStringLiteral("SELECT max(rowid) FROM \"Dépenses\"");
        // The newest expense's rowid is the one the pending modification holds.
        const qint64 rowid = scalar(newest);
        // Every date is searched, so the newest expense is in the results.
        tick("Check3"); // every date: the newest expense is found
        search();
        ASSERT_NE(grid(), nullptr);
        const auto rowOf = [&](qint64 wanted) {
            const auto& rowids = qobject_cast<search::Form3*>(results())->model().rowids();
            // rowOf gives the grid row of a rowid, or the row count when it is absent.
            return int(std::find(rowids.begin(), rowids.end(), wanted) - rowids.begin());
        };
        grid()->setCurrentIndex(grid()->model()->index(rowOf(rowid), 0));
        trigger(*main, "ModifDep");
        auto* entry = main->findChild<QWidget*>(QStringLiteral("Form2"));
        ASSERT_NE(entry, nullptr);

        // Back to the search: the same expense is erased from the results.
        trigger(*main, "AfficherCon");
        flushDeletes();
        search();
        ASSERT_NE(grid(), nullptr);
        // The same expense is found again by rowid in the new results and erased.
        grid()->setCurrentIndex(grid()->model()->index(rowOf(rowid), 0));
        env.dialogs.answers = {platform::Answer::Yes};
        trigger(*main, "EffacerDep");
        trigger(*main, "AfficherCon"); // the import is offered outside the results
        flushDeletes();
        // SQLite gives a new row the largest rowid plus one. With the newest row erased, the
        // taker's expense takes its rowid, as the next line asserts.
        takeTheRowid();
        ASSERT_EQ(scalar(newest), rowid) << "the erased expense's rowid was taken";
        const qint64 count = scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\""));
        // takerStays checks that the row at that rowid is still the taker's 75.00 expense.
        const auto takerStays = [&] {
            budget::Statement taker = env.session.db.prepare(
                QStringLiteral("SELECT 1 FROM \"Dépenses\" WHERE rowid = ?1 AND Montant = 750000"));
            taker.bind(1, rowid);
            return taker.next();
        };

        trigger(*main, "AfficherDep");
        ASSERT_TRUE(entry->isVisible());
        EXPECT_EQ(namedChild<QLabel>(entry, "Label1")->text(), "Expense modification");
        auto* save = namedChild<QPushButton>(entry, "BtnEnregistrer");
        env.dialogs.shown.clear();
        // The save notices that the row it would replace has changed and asks. No leaves every row
        // as it was.
        env.dialogs.answers = {platform::Answer::No};
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_NE(env.dialogs.last(), nullptr);
        EXPECT_EQ(env.dialogs.last()->buttons, platform::MessageButtons::YesNo);
        EXPECT_TRUE(env.dialogs.last()->text.startsWith(
            "The expense you were modifying was changed or erased meanwhile."));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), count);
        EXPECT_TRUE(takerStays());

        // Yes: the modified version becomes an expense of its own.
        env.dialogs.answers = {platform::Answer::Yes};
        QTest::mouseClick(save, Qt::LeftButton);
        // Yes adds the modified version as a new expense and keeps the taker.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"Dépenses\"")), count + 1);
        EXPECT_TRUE(takerStays());
        EXPECT_EQ(namedChild<QLabel>(entry, "Label1")->text(), "New expense");
        trigger(*main, "AfficherCon");
        flushDeletes();
        // Unticking "Check3" restores the criteria for the next taker.
        tick("Check3");
    }
}

TEST_F(SearchWindowTest, ModifyingAnExpenseOfAGoneModeAddsTheMode)
{
    // Erasing the Visa mode from the table leaves the expenses that use it.
    env.session.db.exec(QStringLiteral("DELETE FROM Mode WHERE Mode = 'Visa'"));
    search();
    ASSERT_NE(grid(), nullptr); // first row: Food, 2.50, Visa
    trigger(*main, "ModifDep");
    auto* entry = main->findChild<QWidget*>(QStringLiteral("Form2"));
    auto* modes = namedChild<QComboBox>(entry, "ComboMode");
    // The gone mode is added at the end of the entry window's modes so the expense shows it.
    EXPECT_EQ(modes->currentText(), "Visa");
    EXPECT_EQ(modes->currentIndex(), modes->count() - 1);
}

TEST_F(SearchWindowTest, RenamesAndMergesFromTheLists)
{
    trigger(*main, "Modifier");
    // "Modifier" turns on rename mode, and a message tells how to use it.
    EXPECT_TRUE(env.dialogs.last()->text.startsWith("From now on, click on a category or a payment mode to rename it.  "));
    const auto clickName = [&](const char* list, const QString& name) {
        auto* l = control<QListWidget>(list);
        const QList<QListWidgetItem*> found = l->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found.first()).center());
    };

    // Fifty-one characters is refused as too long. A refused answer keeps the mode, so the next
    // click prompts again.
    env.dialogs.promptAnswers = {QString(51, QChar('x'))};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.last()->text, "Your new category is too long.");
    env.dialogs.promptAnswers = {QStringLiteral("Jo's")};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.last()->text, "You cannot include an apostrophe in your category ");
    // The string starts with a NUL and is 301 characters long, yet the control character message
    // is shown, so that check comes before the length check.
    env.dialogs.promptAnswers = {QString(QChar(0)) + QString(300, QChar('n'))};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_EQ(env.dialogs.last()->text,
              "You cannot include a control character (a line break, a tab...) in your category.");
    // The file counts characters: 50 emoji are 50 of them.
    const QString emoji = QString::fromUcs4(std::u32string(50, U'\U0001F600').c_str(), 50);
    env.dialogs.promptAnswers = {emoji};
    clickName("List1", QStringLiteral("Food"));
    EXPECT_TRUE(items("List1").contains(emoji));
    // A rename that succeeds ends the mode, so it has to be entered again before each new rename.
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
    // Renaming a category also renames its Suivi row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Suivi WHERE \"Type dépenses\" = 'Groceries'")), 1);
    flushDeletes();
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("Form2")), nullptr);

    // A completed rename ends the mode: a click only checks.
    const qsizetype prompts = env.dialogs.shown.size();
    // After a completed rename the click only checks Rent and opens no prompt.
    clickName("List1", QStringLiteral("Rent"));
    EXPECT_EQ(env.dialogs.shown.size(), prompts);

    trigger(*main, "Modifier");
    env.dialogs.promptAnswers = {QStringLiteral("visa")};
    // Renaming Cash to "visa" merges it into the existing Visa mode. One mode is left, and it is
    // listed as "Visa".
    clickName("List2", QStringLiteral("Cash"));
    EXPECT_EQ(items("List2"), (QStringList{"Visa"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Mode")), 1);

    // An empty answer ends the mode.
    trigger(*main, "Modifier");
    env.dialogs.promptAnswers = {QString()};
    clickName("List1", QStringLiteral("Rent"));
    const qsizetype after = env.dialogs.shown.size();
    // The cancelled prompt ended the mode, so the second click shows nothing.
    clickName("List1", QStringLiteral("Rent"));
    EXPECT_EQ(env.dialogs.shown.size(), after);
}

} // namespace

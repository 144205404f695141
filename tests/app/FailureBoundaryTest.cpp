// Every control that reads the budget, over a budget damaged after its
// window opened: the damaged-budget notice is told once, with no box of the
// control's own beside it, the program goes on and the window stays usable;
// driven again, the control tells its failure in one message.
#include "AppFixtures.h"

#include "platform/AmountEdit.h"
#include "platform/Guarded.h"
#include "support/DamagedBudget.h"
#include "transfers/BudgetWatch.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace app_testing;
using platform::Answer;
using testing_support::namedChild;

namespace {

// Today is 15 March 2026 (AppEnvironment's clock).
const QString BudgetRows = QStringLiteral(
    "INSERT INTO Mode VALUES ('Cash'), ('Visa');"
    "INSERT INTO \"Type de dépenses\" (\"Type dépenses\", \"Dernier mode\", MontAveMois, MontMaxMois) VALUES "
    "('Food', 'Cash', 0, 2000000), ('Rent', 'Visa', 0, 0), ('Car', 'Cash', 0, 0);"
    "INSERT INTO \"Dépenses\" VALUES "
    "('Food', '2026-03-02', 100000, 'Cash', 'Bread', 'Metro', 'Laval'),"
    "('Rent', '2026-03-01', 75000, 'Visa', 'March rent', NULL, NULL),"
    "('Car', '2026-02-24', 5000, 'Cash', 'Gas', 'Shell', NULL);"
    "INSERT INTO Suivi VALUES ('Food', 2026, 'FEBRUARY', 0, 2000000);"
    "INSERT INTO Revenus VALUES ('Salary', 'March', '2026-03-05', 300000)");

// Lets the window's queued work run for a while (the budget's check, the notices).
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The main window on the budget, and the window whose control a case drives.
struct Harness {
    AppEnvironment& env;
    app::MDIForm1& main;
    QPointer<QWidget> window;

    template <typename T>
    T* child(const char* name) const
    {
        return namedChild<T>(window.data(), name);
    }
    void click(const char* button) const { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }
    // A click on the indicator of a check box or an option button.
    void tick(const char* box) const
    {
        auto* button = child<QAbstractButton>(box);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // One step of a scroll bar by its arrow key; the step must be taken.
    void step(const char* bar, Qt::Key arrow) const
    {
        auto* scroll = child<QScrollBar>(bar);
        const int before = scroll->value();
        key(bar, arrow);
        EXPECT_NE(scroll->value(), before) << bar;
    }
    void key(const char* control, Qt::Key key) const
    {
        QWidget* widget = child<QWidget>(control);
        widget->setFocus();
        QTest::keyClick(widget, key);
    }
    void clickItem(const char* list, const QString& text) const
    {
        auto* l = child<QListWidget>(list);
        const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found.first()).center());
    }
    void typeInto(const char* box, const QString& text) const
    {
        auto* edit = child<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void showWindow(const char* entry, const char* name)
    {
        trigger(main, entry);
        window = main.findChild<QWidget*>(QString::fromLatin1(name));
    }
};

using Step = std::function<void(Harness&)>;

struct ControlCase {
    const char* name;
    Step open;    // shows the window whose control is driven
    Step drive;   // drives the control once
    bool toldAgain = true; // driven again, the control says why it failed
};

Step window(const char* entry, const char* name)
{
    return [entry, name](Harness& h) { h.showWindow(entry, name); };
}

// The results of the search window's criteria.
void openResults(Harness& h)
{
    h.showWindow("AfficherCon", "Form1");
    h.click("Command1");
    h.window = h.main.findChild<QWidget*>(QStringLiteral("Form3"));
}

void clickHeading(Harness& h)
{
    const QHeaderView* header = h.child<QTableView>("DBGrid1")->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
}

void doubleClickRealised(Harness& h)
{
    auto* grid = h.child<QTableView>("Grid1");
    const QPoint at = grid->visualRect(grid->model()->index(0, 8)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// A date chosen in the calendar opened from the search window's end date.
void chooseSearchDate(Harness& h)
{
    auto* end = h.child<QLineEdit>("MaskAchat");
    QTest::mouseClick(end, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return h.main.findChild<QCalendarWidget*>() != nullptr; }));
    auto* calendar = h.main.findChild<QCalendarWidget*>();
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Left);
}

const ControlCase Cases[] = {
    // The search window: counters, options, check boxes, keywords, lists, buttons.
    {"MonthCounter", window("AfficherCon", "Form1"), [](Harness& h) { h.step("VScroll2", Qt::Key_Up); }},
    {"DayCounter", window("AfficherCon", "Form1"), [](Harness& h) { h.step("VScroll1", Qt::Key_Up); }},
    {"DaysOption", window("AfficherCon", "Form1"), [](Harness& h) { h.tick("Option3_0"); }},
    {"AllDatesBox", window("AfficherCon", "Form1"), [](Harness& h) { h.tick("Check3"); }},
    {"AllAmountsBox", window("AfficherCon", "Form1"),
     [](Harness& h) {
         h.tick("Check4");
         if (!h.child<QCheckBox>("Check4")->isChecked())
             h.tick("Check4");
     }},
    {"KeywordBox", window("AfficherCon", "Form1"),
     [](Harness& h) {
         h.typeInto("Text3", h.child<QLineEdit>("Text3")->text() + QStringLiteral("a"));
         QTest::keyClick(h.child<QLineEdit>("Text3"), Qt::Key_Tab);
     }},
    {"DefaultsButton", window("AfficherCon", "Form1"), [](Harness& h) { h.click("Command2"); }},
    {"SearchButton", window("AfficherCon", "Form1"), [](Harness& h) { h.click("Command1"); }},
    {"RenamingFromTheList",
     [](Harness& h) {
         h.showWindow("AfficherCon", "Form1");
         trigger(h.main, "Modifier");
     },
     [](Harness& h) {
         h.env.dialogs.promptAnswers = {QStringLiteral("Groceries")};
         h.clickItem("List1", QStringLiteral("Food"));
     }},
    {"CalendarDateIntoTheSearch", window("AfficherCon", "Form1"), chooseSearchDate},
    // The results: the Delete key and the headings (a failed sort is silent).
    {"ResultsDeleteKey", openResults,
     [](Harness& h) {
         h.env.dialogs.answers = {Answer::Yes};
         h.key("DBGrid1", Qt::Key_Delete);
     }},
    {"ResultsHeading", openResults, clickHeading, false},
    // The entry window's lists and buttons.
    {"CategoryList", window("AfficherDep", "Form2"), [](Harness& h) { h.key("List1", Qt::Key_Down); }},
    {"DateTypeList", window("AfficherDep", "Form2"), [](Harness& h) { h.key("MaskAchat", Qt::Key_Down); }},
    {"CategoryDeleteKey", window("AfficherDep", "Form2"),
     [](Harness& h) {
         h.env.dialogs.answers = {Answer::Yes};
         h.key("List1", Qt::Key_Delete);
     }},
    {"ModeInsertKey", window("AfficherDep", "Form2"),
     [](Harness& h) {
         h.env.dialogs.promptAnswers = {QStringLiteral("Cheque")};
         h.key("ComboMode", Qt::Key_Insert);
     }},
    {"ExpenseSaveButton", window("AfficherDep", "Form2"),
     [](Harness& h) {
         auto* amount = h.child<platform::AmountEdit>("TxtMontant");
         amount->setFocus();
         QTest::keyClicks(amount, "12");
         h.click("BtnEnregistrer");
     }},
    // The follow-up's scroll bar and double-clicks.
    // The step fails, so the thumb stays where the window is.
    {"FollowUpScrollBar", window("Suivi", "SuiviCumul"), [](Harness& h) { h.key("HScroll1", Qt::Key_Right); }},
    {"FollowUpCellDoubleClick", window("Suivi", "SuiviCumul"), doubleClickRealised},
    {"FollowUpTotalDoubleClick", window("Suivi", "SuiviCumul"),
     [](Harness& h) { QTest::mouseDClick(h.child<QLabel>("Label4_7"), Qt::LeftButton); }},
    // The income window's listings and buttons.
    {"IncomeListing", window("Revenues", "frmRevenus"), [](Harness& h) { h.tick("Option1_0"); }},
    {"IncomeDeleteButton", window("Revenues", "frmRevenus"),
     [](Harness& h) {
         h.env.dialogs.answers = {Answer::Yes};
         h.click("Command1");
     }},
    {"IncomeSaveButton", window("Revenues", "frmRevenus"),
     [](Harness& h) {
         h.typeInto("Text1", QStringLiteral("Bonus"));
         testing_support::typeText(h.child<QWidget>("Text2"), QStringLiteral("Paid"));
         auto* amount = h.child<platform::AmountEdit>("TxtMontant");
         amount->setFocus();
         QTest::keyClicks(amount, "5");
         h.click("BtnEnregistrer");
     }},
    // The planning windows.
    {"PlanningSaveButton", window("Planif", "Planification"), [](Harness& h) { h.click("BtnEnregistrer"); }},
    {"AutomaticPlanningButton", window("AutoPlanif", "Automatique"), [](Harness& h) { h.click("Command1"); }},
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

class FailureBoundaryTest : public ::testing::TestWithParam<ControlCase> {
protected:
    // The messages told, questions aside.
    QStringList told() const
    {
        QStringList texts;
        for (const auto& shown : env.dialogs.shown)
            if (shown.kind == QLatin1String("message") && shown.buttons == platform::MessageButtons::Ok)
                texts << shown.text;
        return texts;
    }

    AppEnvironment env;
};

TEST_P(FailureBoundaryTest, ADamagedBudgetIsToldOnceAndTheWindowGoesOn)
{
    const ControlCase& c = GetParam();
    const QString path = env.file(QStringLiteral("damaged.bgd"));
    const std::unique_ptr<app::MDIForm1> main = openInMainWindow(env, QStringLiteral("damaged.bgd"), BudgetRows);
    ASSERT_NE(main, nullptr);
    Harness h{env, *main, nullptr};
    c.open(h);
    ASSERT_FALSE(h.window.isNull());
    ASSERT_TRUE(h.window->isVisible());
    settle(500); // the opening check of the budget has read it whole
    ASSERT_FALSE(env.session.db.isDamaged());
    env.dialogs.shown.clear();

    testing_support::damageEveryTable(path);
    c.drive(h);
    ASSERT_TRUE(waitFor([&] { return !told().isEmpty(); })) << "nothing was told";
    settle(100);
    EXPECT_EQ(told(), QStringList({transfers::BudgetWatch::damageNotice(path)}));
    EXPECT_TRUE(env.session.db.isDamaged());
    ASSERT_FALSE(h.window.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main->isVisible());

    // Driven again, the control says what could not be done and why.
    env.dialogs.shown.clear();
    c.drive(h);
    settle(100);
    const QStringList again = told();
    if (c.toldAgain) {
        ASSERT_EQ(again.size(), 1) << again.join(QStringLiteral("\n--\n")).toStdString();
        EXPECT_TRUE(again[0].contains(env.session.db.damageDescription())) << again[0].toStdString();
    } else {
        EXPECT_TRUE(again.isEmpty()) << again.join(QStringLiteral("\n--\n")).toStdString();
    }
    EXPECT_FALSE(h.window.isNull());
}

INSTANTIATE_TEST_SUITE_P(Controls, FailureBoundaryTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// A failure that is not damage: one message saying what could not be done
// and why, as often as the control is used.
TEST(FailureBoundary, AnotherFailureSaysWhatCouldNotBeDoneAndWhy)
{
    AppEnvironment env;
    const std::unique_ptr<app::MDIForm1> main = openInMainWindow(env, QStringLiteral("plain.bgd"), BudgetRows);
    ASSERT_NE(main, nullptr);
    Harness h{env, *main, nullptr};
    h.showWindow("AfficherCon", "Form1");
    ASSERT_FALSE(h.window.isNull());
    env.session.db.exec(QStringLiteral("DROP TABLE \"Dépenses\""));
    env.dialogs.shown.clear();

    const QString expected = QStringLiteral("The lists of categories and payment modes could not be brought up to date."
                                            "\n\nno such table: Dépenses");
    for (int time = 1; time <= 2; ++time) {
        h.step("VScroll2", Qt::Key_Up);
        ASSERT_EQ(env.dialogs.messageTexts().size(), time);
        EXPECT_EQ(env.dialogs.last()->text, expected);
        EXPECT_EQ(env.dialogs.last()->title, "Information");
    }
    EXPECT_FALSE(env.session.db.isDamaged());
    EXPECT_EQ(QString::number(h.child<QScrollBar>("VScroll2")->value()), h.child<QLabel>("Label12")->text());
}

// The guard itself: whatever is thrown stops there, as one message, except
// the failure that the damaged-budget notice tells.
TEST(FailureBoundary, TheGuardLetsNothingThrough)
{
    testing_support::ScriptedDialogs dialogs;
    QWidget owner;
    struct Case {
        const char* name;
        std::function<void()> work;
        const char* told; // nullptr: nothing
        bool ranToItsEnd = false;
    };
    const Case cases[] = {
        {"done", [] {}, nullptr, true},
        {"refused", [] { throw std::runtime_error("the reason"); }, "What failed.\n\nthe reason"},
        {"out of memory", [] { throw std::bad_alloc(); }, "What failed.\n\nThere is not enough memory."},
        {"not an exception", [] { throw 42; }, "What failed.\n\nAn unexpected failure occurred."},
        {"engine refusal", [] { throw budget::DbError(QStringLiteral("no such table: X"), 1); },
         "What failed.\n\nno such table: X"},
        {"damage announced", [] { throw budget::DbError(QStringLiteral("damaged"), 11, true); }, nullptr},
        {"damage told before", [] { throw budget::DbError(QStringLiteral("damaged"), 11, false); },
         "What failed.\n\ndamaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        EXPECT_EQ(platform::guarded(&owner, QStringLiteral("What failed."), c.work), c.ranToItsEnd);
        EXPECT_EQ(dialogs.messageTexts(), c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList{});
    }

    // A guarded connection hands the signal's arguments on and goes on working after a failure.
    QLineEdit box;
    QStringList seen;
    platform::connectGuarded(&box, &QLineEdit::textChanged, &owner, QStringLiteral("What failed."),
                             [&seen](const QString& text) {
                                 seen << text;
                                 if (text == QLatin1String("ab"))
                                     throw std::runtime_error("refused");
                             });
    dialogs.shown.clear();
    QTest::keyClicks(&box, "abc");
    EXPECT_EQ(seen, QStringList({"a", "ab", "abc"}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"What failed.\n\nrefused"});
}

} // namespace

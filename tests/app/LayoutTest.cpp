// Every window of the program, with its texts as long as they get (the
// longest names, amounts like 21474836,47$ in a comma locale, the longest
// month), in the offscreen default font and in larger desktop fonts: no
// label, button, check box or option button is too small for its text, no
// control is squeezed below what it needs, and no two controls lie over each
// other (testing_support::layoutProblems). A new window joins with one more
// check() in the test below.

#include "AppFixtures.h"

#include "app/frmAbout.h"
#include "app/frmWizard.h"
#include "app/Intro.h"
#include "expenses/Calcula.h"
#include "expenses/Form2.h"
#include "expenses/Install.h"
#include "expenses/Message.h"
#include "income/Install.h"
#include "planning/Install.h"
#include "search/Form1.h"
#include "search/Install.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>


using app_testing::AppEnvironment;

namespace {

// The widest names the budget holds: 50 of the widest letter.
const QString LongName = QString(50, QChar('W'));
const QString LongMessage = QString(255, QChar('M'));

// An application font for one run of the test; the default one when empty.
// The windows ask for Arial and MS Sans Serif by name, which the desktop
// maps to whatever it has: each run names the font they get, so that the
// verdict is the same on every machine.
struct DesktopFont {
    const char* name;
    const char* family;
    qreal points;
    const char* namedFontsAs = "DejaVu Sans";
};

void PrintTo(const DesktopFont& font, std::ostream* out) { *out << font.name; }

class LayoutTest : public ::testing::TestWithParam<DesktopFont> {
protected:
    LayoutTest()
    {
        QFont font = QApplication::font();
        if (GetParam().family[0] != '\0')
            font.setFamily(QString::fromLatin1(GetParam().family));
        if (GetParam().points > 0)
            font.setPointSizeF(GetParam().points);
        QApplication::setFont(font);
        for (const char* named : NamedFonts)
            QFont::insertSubstitution(QString::fromLatin1(named), QString::fromLatin1(GetParam().namedFontsAs));
        env.clock.day = QDate(2026, 9, 15); // the longest month name
    }
    ~LayoutTest() override
    {
        QApplication::setFont(defaultFont);
        for (const char* named : NamedFonts)
            QFont::removeSubstitutions(QString::fromLatin1(named));
    }

    static constexpr const char* NamedFonts[] = {"Arial", "MS Sans Serif"};

    // A budget whose every text is as long as it gets, open in the main window.
    void openLongBudget()
    {
        const QString path = env.makeBudget(env.file("long.bgd"));
        main = env.makeMainWindow();
        main->show();
        ASSERT_TRUE(main->openBudgetFile(path));
        budget::Database& db = env.session.db;
        db.prepare(QStringLiteral("INSERT INTO Mode (Mode) VALUES (?1)")).bindAll(LongName).run();
        db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois, "
                                  "MessMaxMois, \"Dernier mode\") VALUES (?1, ?2, ?2, ?3, ?1)"))
            .bindAll(LongName, budget::Money::parse(QStringLiteral("21474836.46")).value(), LongMessage)
            .run();
        db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement, "
                                  "Commerce, Ville) VALUES (?1, ?2, ?3, ?1, ?1, ?1)"))
            .bindAll(LongName, QDate(2026, 9, 1), budget::Money::parse(QStringLiteral("21474836.47")).value())
            .run();
        db.prepare(QStringLiteral("INSERT INTO Revenus (Source, DateRevenus, Montant) VALUES (?1, ?2, ?3)"))
            .bindAll(LongName, QDate(2026, 9, 2), budget::Money::parse(QStringLiteral("21474836.47")).value())
            .run();
        // The entry window built afresh on these rows, under modification.
        main->closeWindow(expenses::EntryWindow);
        app_testing::flushDeletes();
        main->showWindow(expenses::EntryWindow);
        form = main->findWindow(expenses::EntryWindow);
        ASSERT_NE(form, nullptr);
        form->findChild<QLabel*>(QStringLiteral("Label1"))->setText(QStringLiteral("Expense modification"));
        main->refreshStatusTotals();
    }

    // Shows `window` and adds what it gets wrong, under `name`.
    void check(const QString& name, QWidget& window)
    {
        window.show();
        QCoreApplication::processEvents();
        // LAYOUT_SHOTS=DIR keeps a picture of each window there, to look at.
        if (const QString shots = qEnvironmentVariable("LAYOUT_SHOTS"); !shots.isEmpty()) {
            QString file = QString::fromLatin1(GetParam().name) + QLatin1Char('-') + name;
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_"));
            window.grab().save(QDir(shots).filePath(file + QStringLiteral(".png")));
        }
        for (const QString& problem : testing_support::layoutProblems(window))
            problems << name + QStringLiteral(": ") + problem;
    }

    QFont defaultFont = QApplication::font();
    AppEnvironment env;
    testing_support::CommaLocale comma{env.session};
    std::unique_ptr<app::MDIForm1> main;
    QWidget* form = nullptr;
    QStringList problems;
};

TEST_P(LayoutTest, EveryWindowShowsItsTextsWhole)
{
    openLongBudget();
    ASSERT_NE(form, nullptr);

    check(QStringLiteral("MDIForm1"), *main);
    check(QStringLiteral("Form2"), *form);

    form->findChild<QWidget*>(QStringLiteral("Command1"))->setFocus();
    qobject_cast<expenses::Form2*>(form)->openCalendar();
    QWidget* calendar = main->findWindow(expenses::CalendarWindow);
    ASSERT_NE(calendar, nullptr);
    check(QStringLiteral("Calendrier"), *calendar);

    main->showWindow(search::SearchWindow);
    auto* search = qobject_cast<search::Form1*>(main->findWindow(search::SearchWindow));
    ASSERT_NE(search, nullptr);
    check(QStringLiteral("Form1"), *search);
    search->RunSearch();
    QWidget* results = main->findWindow(search::ResultsWindow);
    ASSERT_NE(results, nullptr);
    check(QStringLiteral("Form3"), *results);
    check(QStringLiteral("MDIForm1 with results"), *main);

    const std::optional<expenses::PlanningMessage> planning =
        expenses::planningMessage(env.session.db, LongName, env.clock.day, env.session.decimalSeparator);
    ASSERT_TRUE(planning.has_value());
    ASSERT_EQ(planning->verdict, expenses::PlanningVerdict::Exceeded);
    expenses::Message message(*planning, main.get());
    check(QStringLiteral("Message"), message);

    // The calculator's long displays: a quotient of fifteen digits with the
    // operation that made it, then a number typed on and on.
    QLineEdit amount;
    QPushButton save;
    expenses::Calcula calculator(amount, save, env.session.decimalSeparator, main.get());
    for (const QString& keys : {QStringLiteral("21474836,47+21474836,47+"), QStringLiteral("1-"),
                                QStringLiteral("21474836,47/"), QStringLiteral("7/"),
                                QStringLiteral("123456789012345678901234567890")}) {
        for (const QChar key : keys)
            calculator.pressKey(key);
        check(QStringLiteral("Calcula after ") + keys, calculator);
    }

    // The income window listing all income, and the follow-up of the long budget.
    main->showWindow(income::IncomeWindow);
    QWidget* income = main->findWindow(income::IncomeWindow);
    ASSERT_NE(income, nullptr);
    income->findChild<QRadioButton*>(QStringLiteral("Option1_0"))->click();
    check(QStringLiteral("frmRevenus"), *income);
    main->showWindow(planning::FollowUpWindow);
    QWidget* followUp = main->findWindow(planning::FollowUpWindow);
    ASSERT_NE(followUp, nullptr);
    check(QStringLiteral("SuiviCumul"), *followUp);

    // With a sample budget at hand, the first page also offers it.
    env.makeBudget(env.file(QStringLiteral("Default.bgd")));
    app::frmWizard wizard(main.get(), main.get());
    EXPECT_NE(wizard.findChild<QWidget*>(QStringLiteral("cmdSample")), nullptr);
    for (int page = 0; page < app::frmWizard::PageCount; ++page) {
        check(QStringLiteral("frmWizard page %1").arg(page + 1), wizard);
        wizard.Command2_Click();
    }

    app::frmAbout about(main.get(), main.get());
    check(QStringLiteral("frmAbout"), about);

    main->showHelpSummary();
    ASSERT_NE(main->helpBrowser().window(), nullptr);
    check(QStringLiteral("Help"), *main->helpBrowser().window());
    main->helpBrowser().window()->close();

    app::Intro splash(*main);
    check(QStringLiteral("Intro"), splash);
    splash.hide();

    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fonts, LayoutTest,
                         ::testing::Values(DesktopFont{"TheDefaultFont", "", 0},
                                           DesktopFont{"ALargeDesktopFont", "DejaVu Sans", 13},
                                           DesktopFont{"ASerifDesktopFont", "DejaVu Serif", 11},
                                           DesktopFont{"ArialAsAWideFont", "", 0, "DejaVu Sans Mono"},
                                           DesktopFont{"ArialAsASerifFont", "", 0, "DejaVu Serif"}),
                         [](const ::testing::TestParamInfo<DesktopFont>& info) { return std::string(info.param.name); });

} // namespace

// The program's main window, offscreen, driven step by step for the tests
// that run it as a user without rights or on a full disk (see
// RobustnessChild.cpp, command "app"). Every dialog it shows is answered by
// the scripted dialog layer and reported on the standard output.

#include "tests/robustness/child/AppChild.h"

#include "app/MDIForm1.h"
#include "app/Subsystems.h"
#include "budget/BudgetFile.h"
#include "budget/Compaction.h"
#include "platform/Session.h"
#include "platform/AmountEdit.h"
#include "platform/Services.h"
#include "support/Fixtures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace robustness {

namespace {

// Lets the window and its notices (shown once the event loop runs) have their turn.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Driver {
public:
    Driver(const Report& report, QDate today) : report_(report), clock_(today) {}

    void run(const QStringList& steps)
    {
        main_ = std::make_unique<app::MDIForm1>(session_);
        app::installSubsystems(*main_, session_);
        main_->setQuitHandler([this] { ++quits_; });
        main_->show();
        settle();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString& step = steps.at(i);
            report_("step " + step.toUtf8());
            if (step == QLatin1String("open"))
                open(steps.value(++i));
            else if (step == QLatin1String("save"))
                saveExpense();
            else if (step == QLatin1String("dateformat"))
                changeDateFormat();
            else if (step == QLatin1String("compact"))
                compact();
            else if (step == QLatin1String("quit"))
                quit();
            else if (step == QLatin1String("writable"))
                probe(steps.value(++i));
            else
                report_("unknown step " + step.toUtf8());
            settle();
            reportDialogs();
        }
    }

private:
    void reportDialogs()
    {
        for (; shownReported_ < dialogs_.shown.size(); ++shownReported_) {
            const auto& shown = dialogs_.shown[shownReported_];
            if (shown.kind != QLatin1String("message"))
                continue;
            QString text = shown.text;
            text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            report_("dialog " + shown.title.toUtf8() + ": " + text.toUtf8());
        }
    }

    void open(const QString& path)
    {
        dialogs_.fileAnswers = {path};
        main_->menuItem(QStringLiteral("OuvrirBase"))->trigger();
        report_(session_.hasBudget() && session_.budgetPath == path ? "opened" : "not opened");
    }

    QWidget* entryWindow()
    {
        QWidget* form = main_->findChild<QWidget*>(QStringLiteral("Form2"));
        if (!form)
            report_("no entry window");
        return form;
    }

    void saveExpense()
    {
        QWidget* form = entryWindow();
        if (!form)
            return;
        auto* amount = form->findChild<platform::AmountEdit*>(QStringLiteral("TxtMontant"));
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "12.50");
        auto* save = form->findChild<QPushButton*>(QStringLiteral("BtnEnregistrer"));
        report_(save->isEnabled() ? "save button on" : "save button off");
        QTest::mouseClick(save, Qt::LeftButton);
    }

    // Another date format, as the person chooses it: the options are written.
    void changeDateFormat()
    {
        QWidget* form = entryWindow();
        if (!form)
            return;
        auto* dates = form->findChild<QComboBox*>(QStringLiteral("MaskAchat"));
        const int other = dates->currentIndex() == 1 ? 2 : 1;
        dates->setCurrentIndex(other);
        emit dates->activated(other);
    }

    // The exit compaction itself, on the budget as it opens; its answer is reported.
    void compact()
    {
        try {
            budget::Database db = budget::openBudget(session_.budgetPath);
            const bool done = budget::CompactBudget(
                db, session_.budgetPath, QDir(platform::applicationDirectory()).filePath(QStringLiteral("n_budget.mbd")),
                &session_.lock);
            report_(done ? "compacted" : "not compacted");
        } catch (const std::exception& error) {
            report_("not compacted: " + QByteArray(error.what()).replace('\n', ' '));
        }
    }

    void quit()
    {
        main_->menuItem(QStringLiteral("Quitter"))->trigger();
        report_(quits_ == 1 ? "quit" : "did not quit");
    }

    // Whether this process could write `path`: a test that means to run
    // without rights checks that it really has none, and that it can still
    // read what it is given.
    void probe(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::access(name.constData(), R_OK) != 0)
            report_("unreadable " + path.toUtf8());
        else if (::access(name.constData(), W_OK) == 0)
            report_("writable " + path.toUtf8());
        else
            report_("not writable " + path.toUtf8());
    }

    const Report& report_;
    testing_support::FixedClock clock_;
    testing_support::ScriptedDialogs dialogs_;
    platform::Session session_;
    std::unique_ptr<app::MDIForm1> main_;
    std::size_t shownReported_ = 0;
    int quits_ = 0;
};

} // namespace

int runApp(int argc, char** argv, const QStringList& arguments, const Report& report)
{
    QDate today(2026, 3, 15);
    qint64 fileSizeLimit = -1;
    QStringList steps = arguments;
    while (!steps.isEmpty() && steps.front().startsWith(QLatin1String("--"))) {
        const QString option = steps.takeFirst();
        const QString value = steps.isEmpty() ? QString() : steps.takeFirst();
        if (option == QLatin1String("--today"))
            today = QDate::fromString(value, Qt::ISODate);
        else if (option == QLatin1String("--file-size-limit"))
            fileSizeLimit = value.toLongLong();
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Budgora"));
    QApplication::setApplicationName(QStringLiteral("Budgora"));
    report("uid " + QByteArray::number(::geteuid()));

    if (fileSizeLimit >= 0) {
        // No file may grow past the limit; writes fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit fileSize = {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    Driver driver(report, today);
    driver.run(steps);
    report("end");
    return 0;
}

} // namespace robustness

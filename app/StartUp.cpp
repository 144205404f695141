#include "app/StartUp.h"

#include "app/MDIForm1.h"
#include "app/Options.h"
#include "budget/Dates.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace app {

namespace {

// One of the seven date patterns, in its own spelling; the default for
// anything else.
QString knownDateFormat(const QString& text)
{
    for (const QString& pattern : budget::DateTypes())
        if (pattern.compare(text, Qt::CaseInsensitive) == 0)
            return pattern;
    return budget::DefaultDateFormat;
}

} // namespace

void StartUp(MDIForm1& main, const QString& budgetFile)
{
    platform::Session& s = main.session();
    main.setWindowTitle(QStringLiteral("Budgora"));
    s.decimalSeparator = budget::localeDecimalSeparator();

    const QString options = optionsFilePath();
    const QString lastFile = ReadIniValue(QStringLiteral("Files"), QStringLiteral("LastFile"), QStringLiteral(" "), options);
    s.dateFormat = knownDateFormat(ReadIniValue(QStringLiteral("Date"), QStringLiteral("DateType"), QStringLiteral(" "), options));
    // An options file that is not used is said once, and the defaults hold.
    if (const QString problem = optionsFileProblem(options); !problem.isEmpty())
        main.tellOnceShown(problem);

    if (!budgetFile.isEmpty()) {
        s.budgetPath = QFileInfo(budgetFile).absoluteFilePath();
        return;
    }
    s.budgetPath = lastFile;
    if (!lastFile.isEmpty())
        main.openBudgetAtStartUp(lastFile);
}

void quitWhenReady(const QWidget& splash, const MDIForm1& main, bool untilIdle)
{
    // A check runs on a thread of its own: looked at every few
    // milliseconds, so that waiting takes no core from it.
    const int pollMs = splash.isVisible() || !untilIdle ? 0 : 5;
    QTimer::singleShot(pollMs, &splash, [&splash, &main, untilIdle] {
        if (splash.isVisible() || (untilIdle && main.isCheckingBudget()))
            quitWhenReady(splash, main, untilIdle);
        else
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
}

void openCommandLineBudget(MDIForm1& main, const QString& budgetFile)
{
    main.openBudgetFile(budgetFile);
}

} // namespace app

/*
 * Fixtures for tests. FixedClock and ScriptedDialogs install themselves as the platform's clock or
 * dialogs when constructed and uninstall when destroyed, so their scope is the test's.
 * ScriptedDialogs logs each dialog in `shown` and consumes its answer queues front first, falling
 * back to a cancel-like answer when a queue is empty. The remaining helpers set up the environment
 * variable, the session's budget, the locale or keyboard input that window tests rely on.
 */
#include "support/Fixtures.h"

#include "budget/BudgetFile.h"

#include <QDialog>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <sqlite3.h>

namespace testing_support {

FixedClock::FixedClock(QDate day) : day(day) { platform::install(static_cast<platform::Clock*>(this)); }
FixedClock::~FixedClock() { platform::install(static_cast<platform::Clock*>(nullptr)); }

ScriptedDialogs::ScriptedDialogs() { platform::install(static_cast<platform::UserDialogs*>(this)); }
ScriptedDialogs::~ScriptedDialogs() { platform::install(static_cast<platform::UserDialogs*>(nullptr)); }

platform::Answer ScriptedDialogs::message(QWidget* parent, platform::MessageIcon icon, platform::MessageButtons buttons,
                                          const QString& title, const QString& text, platform::Answer defaultAnswer)
{
    shown.push_back({QStringLiteral("message"), icon, buttons, title, text});
    // True only when the parent's top-level window is on screen; a null parent counts as false.
    shown.back().overShownWindow = parent && parent->window()->isVisible();
    shown.back().defaultAnswer = defaultAnswer;
    // Ok-only messages never consume a scripted answer. For example, with answers {Yes}, a notice,
    // then two questions, the questions get Yes and then No.
    if (buttons == platform::MessageButtons::Ok)
        return platform::Answer::Ok;
    if (answers.empty())
        return platform::Answer::No;
    const platform::Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

QString ScriptedDialogs::prompt(QWidget*, const QString& message, const QString& title, const QString&)
{
    shown.push_back({QStringLiteral("prompt"), platform::MessageIcon::None, platform::MessageButtons::Ok, title, message});
    if (promptAnswers.empty())
        return {};
    const QString answer = promptAnswers.front();
    promptAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::openFile(QWidget*, const platform::FileDialogRequest& request)
{
    shown.push_back({QStringLiteral("open"), platform::MessageIcon::None, platform::MessageButtons::Ok, request.title, {}});
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::saveFile(QWidget*, const platform::FileDialogRequest& request)
{
    shown.push_back({QStringLiteral("save"), platform::MessageIcon::None, platform::MessageButtons::Ok, request.title, {}});
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

int ScriptedDialogs::runModal(QDialog& dialog)
{
    shown.push_back({QStringLiteral("modal"), platform::MessageIcon::None, platform::MessageButtons::Ok,
                     dialog.windowTitle(), dialog.objectName()});
    modalWindows << dialog.objectName();
    // Without a handler, the dialog is rejected and never shown.
    if (modalHandlers.empty()) {
        dialog.reject();
        return QDialog::Rejected;
    }
    auto handler = std::move(modalHandlers.front());
    modalHandlers.pop_front();
    dialog.show();
    // The dialog is shown and events are processed before the handler runs, so it acts on a
    // laid-out, visible dialog.
    QCoreApplication::processEvents();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    return texts;
}

// The variable points at the temporary directory; the destructor removes it rather than restoring
// any earlier value.
TempAppDir::TempAppDir() { qputenv("BUDGORA_HOME", dir.path().toLocal8Bit()); }
TempAppDir::~TempAppDir() { qunsetenv("BUDGORA_HOME"); }

// Assigning a default-constructed Session drops the open budget and any changed options.
void resetSession(platform::Session& session) { session = platform::Session{}; }

void openNewBudget(platform::Session& session, const QString& path)
{
    session.db = budget::createBudget(path);
    session.budgetPath = path;
}

void openStoredFormBudget(platform::Session& session, const QString& path, const char* rows)
{
    sqlite3* raw = nullptr;
    // ASSERT_EQ in a void function returns from it on failure, so the session is left untouched.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    const QByteArray sql = QByteArray(ForeignBudgetSchema) + rows;
    const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
    // The message is copied before closing, while the handle still exists.
    const QString error = QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
    session.db = budget::openBudget(path);
    session.budgetPath = path;
}

// `previous` is default-constructed before the body runs, so it holds the default locale as it was
// before this change.
CommaLocale::CommaLocale(platform::Session& session) : session(session), previousSeparator(session.decimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    session.decimalSeparator = QChar(',');
}

CommaLocale::~CommaLocale()
{
    QLocale::setDefault(previous);
    session.decimalSeparator = previousSeparator;
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick. Others are sent as raw press and release events
        // carrying the text, since they have no key code.
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace testing_support

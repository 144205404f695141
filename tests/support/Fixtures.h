#pragma once

#include "budget/Money.h"
#include "platform/Session.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"

#include <QDate>
#include <QLocale>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace testing_support {

// The six tables of a budget as another tool may make them: the same names
// and fields, no checks, no collation of the program's own.
inline const char* const ForeignBudgetSchema =
    "CREATE TABLE \"Dépenses\" (\"Catégorie\" TEXT, DateAchat TEXT, Montant INTEGER, ModePaiement TEXT,"
    " Description TEXT, Commerce TEXT, Ville TEXT);"
    "CREATE TABLE Mode (Mode TEXT COLLATE NOCASE PRIMARY KEY);"
    "CREATE TABLE \"Type de dépenses\" (\"Type dépenses\" TEXT PRIMARY KEY, \"Dernier mode\" TEXT, Commerce1 TEXT,"
    " Commerce2 TEXT, Commerce3 TEXT, Commerce4 TEXT, Commerce5 TEXT, Ville1 TEXT, Ville2 TEXT, Ville3 TEXT,"
    " Ville4 TEXT, Ville5 TEXT, MontAveMois INTEGER DEFAULT 0, MontMaxMois INTEGER DEFAULT 0, MessAveMois TEXT,"
    " MessMaxMois TEXT);"
    "CREATE TABLE Suivi (\"Type dépenses\" TEXT, \"Année\" INTEGER, Mois TEXT, MontAveMois INTEGER,"
    " MontMaxMois INTEGER);"
    "CREATE TABLE Revenus (Source TEXT, Description TEXT, DateRevenus TEXT, Montant INTEGER);"
    "CREATE TABLE Password (Password TEXT);";


// A clock that tests set; installed for its lifetime.
class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(QDate day = QDate(2026, 3, 15));
    ~FixedClock() override;
    QDate today() const override { return day; }
    QDate day;
};

// Records every dialog shown and answers from scripts. Unscripted questions
// answer No, prompts and file dialogs cancel, modal windows are closed
// unless a handler drives them.
class ScriptedDialogs final : public platform::UserDialogs {
public:
    struct Shown {
        QString kind; // "message", "prompt", "open", "save", "modal"
        platform::MessageIcon icon = platform::MessageIcon::None;
        platform::MessageButtons buttons = platform::MessageButtons::Ok;
        QString title;
        QString text;
        bool overShownWindow = false; // a message's owner window was on screen
        platform::Answer defaultAnswer = platform::Answer::Yes; // of a Yes/No question
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    platform::Answer message(QWidget* parent, platform::MessageIcon icon, platform::MessageButtons buttons,
                             const QString& title, const QString& text,
                             platform::Answer defaultAnswer = platform::Answer::Yes) override;
    QString prompt(QWidget* parent, const QString& message, const QString& title,
                   const QString& proposedAnswer) override;
    QString openFile(QWidget* parent, const platform::FileDialogRequest& request) override;
    QString saveFile(QWidget* parent, const platform::FileDialogRequest& request) override;
    int runModal(QDialog& dialog) override;
    void beep() override { ++beeps; }

    std::deque<platform::Answer> answers;
    std::deque<QString> promptAnswers;
    std::deque<QString> fileAnswers;
    // Each modal window is handed to the next handler, which drives it while
    // it is shown; the handler's result is what the window returns.
    std::deque<std::function<int(QDialog&)>> modalHandlers;

    std::vector<Shown> shown;
    QStringList modalWindows; // object names, in order
    int beeps = 0;

    QStringList messageTexts() const;
    const Shown* last() const { return shown.empty() ? nullptr : &shown.back(); }
};

// A temporary application directory ($BUDGORA_HOME) for the test's lifetime.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Back to the state of a new run: the budget closed, default options.
void resetSession(platform::Session& session);

// Runs a test's own writes on `db` behind the back of the budget's views:
// what they commit is not announced (budget::ChangeNotifier), as when
// another program writes the file.
template <typename Write>
void quietly(budget::Database& db, Write&& write)
{
    const QSignalBlocker quiet(&db.notices());
    write();
}

// Creates an empty budget at `path`, makes it current in the session.
void openNewBudget(platform::Session& session, const QString& path);

// Creates at `path` a budget in the stored forms as plain sqlite3 writes them
// (ForeignBudgetSchema, then `rows`, SQL of the test's own), opens it and
// makes it current in the session.
void openStoredFormBudget(platform::Session& session, const QString& path, const char* rows = "");

// A locale whose decimal separator is a comma, in the locale and the
// session, for its lifetime.
class CommaLocale {
public:
    explicit CommaLocale(platform::Session& session);
    ~CommaLocale();

private:
    platform::Session& session;
    QLocale previous;
    QChar previousSeparator;
};

// The control of a window by its object name; a missing one fails the test.
template <typename T>
T* namedChild(const QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types text into a widget, accented letters included.
void typeText(QWidget* widget, const QString& text);

} // namespace testing_support

#pragma once

#include <QString>

#include <memory>

class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// Settings of the open-file and save-file dialogs.
struct FileDialogRequest {
    QString title;
    QString filter = QStringLiteral("Budgora (*.bgd)");
    QString directory;
    QString defaultSuffix = QStringLiteral("bgd");
};

// Every message box, prompt, file dialog and modal window of the program
// goes through here, so that tests can script the answers.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // `defaultAnswer` is the button that Enter presses in a Yes/No question:
    // No where the answer Yes destroys something for good.
    virtual Answer message(QWidget* parent, MessageIcon icon, MessageButtons buttons, const QString& title,
                           const QString& text, Answer defaultAnswer = Answer::Yes) = 0;
    // The prompt dialog: cancel answers the empty text.
    virtual QString prompt(QWidget* parent, const QString& message, const QString& title,
                           const QString& proposedAnswer) = 0;
    // Both return the chosen full path, or the empty text on cancel.
    virtual QString openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Asks before an existing file is replaced.
    virtual QString saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Runs one of the program's own modal windows until it is closed.
    virtual int runModal(QDialog& dialog) = 0;
    virtual void beep() = 0;

    // Shorthands for the usual forms.
    void information(QWidget* parent, const QString& title, const QString& text)
    {
        message(parent, MessageIcon::Information, MessageButtons::Ok, title, text);
    }
    bool askYesNo(QWidget* parent, const QString& title, const QString& text)
    {
        return message(parent, MessageIcon::Question, MessageButtons::YesNo, title, text) == Answer::Yes;
    }
};

// The message box and the prompt as QtUserDialogs shows them, set up but not
// run. Names, paths and texts from a budget are shown as they are written:
// every text is plain text, never read as markup.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, MessageIcon icon, MessageButtons buttons,
                                            const QString& title, const QString& text,
                                            Answer defaultAnswer = Answer::Yes);
std::unique_ptr<QInputDialog> makePromptDialog(QWidget* parent, const QString& message, const QString& title,
                                               const QString& proposedAnswer);

class QtUserDialogs final : public UserDialogs {
public:
    Answer message(QWidget* parent, MessageIcon icon, MessageButtons buttons, const QString& title,
                   const QString& text, Answer defaultAnswer = Answer::Yes) override;
    QString prompt(QWidget* parent, const QString& message, const QString& title,
                   const QString& proposedAnswer) override;
    QString openFile(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFile(QWidget* parent, const FileDialogRequest& request) override;
    int runModal(QDialog& dialog) override;
    void beep() override;
};

} // namespace platform

/*
 * Shows the program's message boxes, prompts, file dialogs and modal windows with Qt. Each method
 * builds its dialog, through a factory that tests can call as well, runs it modally with exec(),
 * and turns the result into the interface's answer. A FocusReturn held across each run hands the
 * keyboard focus back to the control that had it before. Dialogs are owned by a unique_ptr and
 * deleted when the method returns.
 */
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace platform {

namespace {

// Gives the keyboard focus back to the control that had it once a dialog
// closes: without it, no window may have the focus, and a shortcut or the
// next typed digits go nowhere until a click.
class FocusReturn {
public:
    // The QPointer becomes null when the control is destroyed while the dialog runs, so the
    // destructor then skips it, as it does a hidden control.
    FocusReturn() : control_(QApplication::focusWidget()) {}
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    ~FocusReturn()
    {
        if (!control_ || !control_->isVisible())
            return;
        // The window is activated first, as focus set inside an inactive window does not reach the
        // keyboard.
        control_->activateWindow();
        control_->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> control_;
};

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, MessageIcon icon, MessageButtons buttons,
                                            const QString& title, const QString& text, Answer defaultAnswer)
{
    // In the order of MessageIcon, which int(icon) indexes.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Question,
                                              QMessageBox::Warning, QMessageBox::Critical};
    auto box = std::make_unique<QMessageBox>(icons[int(icon)], title, QString(), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than No makes Yes the default button.
        box->setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

std::unique_ptr<QInputDialog> makePromptDialog(QWidget* parent, const QString& message, const QString& title,
                                               const QString& proposedAnswer)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setLabelText(message);
    dialog->setTextValue(proposedAnswer);
    // The dialog's own label reads markup unless told otherwise.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return dialog;
}

Answer QtUserDialogs::message(QWidget* parent, MessageIcon icon, MessageButtons buttons, const QString& title,
                              const QString& text, Answer defaultAnswer)
{
    const FocusReturn focus;
    const std::unique_ptr<QMessageBox> box = makeMessageBox(parent, icon, buttons, title, text, defaultAnswer);
    const int pressed = box->exec();
    // In a Yes/No box every result other than Yes, closing the box included, answers No; an OK box
    // always answers Ok.
    if (buttons == MessageButtons::YesNo)
        return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
    return Answer::Ok;
}

QString QtUserDialogs::prompt(QWidget* parent, const QString& message, const QString& title,
                              const QString& proposedAnswer)
{
    const FocusReturn focus;
    const std::unique_ptr<QInputDialog> dialog = makePromptDialog(parent, message, title, proposedAnswer);
    // Cancelling and accepting an empty text both return the empty text.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->textValue();
}

namespace {

QFileDialog* makeFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    auto* dialog = new QFileDialog(parent, request.title, request.directory, request.filter);
    dialog->setDefaultSuffix(request.defaultSuffix);
    // Kept off so that only the caller's unique_ptr deletes the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

QString runFileDialog(QFileDialog& dialog)
{
    const FocusReturn focus;
    // Accepting with no file selected also returns the empty text; otherwise the first selected
    // file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtUserDialogs::openFile(QWidget* parent, const FileDialogRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parent, request));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(*dialog);
}

QString QtUserDialogs::saveFile(QWidget* parent, const FileDialogRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parent, request));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A new name is allowed; the default suffix is added to a name typed without one.
    dialog->setFileMode(QFileDialog::AnyFile);
    return runFileDialog(*dialog);
}

int QtUserDialogs::runModal(QDialog& dialog)
{
    const FocusReturn focus;
    return dialog.exec();
}

void QtUserDialogs::beep() { QApplication::beep(); }

} // namespace platform

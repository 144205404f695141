#include "platform/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <memory>

namespace platform {

Answer QtUserDialogs::message(QWidget* parent, MessageIcon icon, MessageButtons buttons, const QString& title,
                              const QString& text)
{
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Question,
                                              QMessageBox::Warning, QMessageBox::Critical};
    QMessageBox box(icons[int(icon)], title, text, QMessageBox::NoButton, parent);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

QString QtUserDialogs::prompt(QWidget* parent, const QString& message, const QString& title,
                              const QString& proposedAnswer)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(parent, title, message, QLineEdit::Normal, proposedAnswer, &accepted);
    return accepted ? answer : QString();
}

namespace {

QFileDialog* makeFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    auto* dialog = new QFileDialog(parent, request.title, request.directory, request.filter);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

QString runFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtUserDialogs::openFile(QWidget* parent, const FileDialogRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parent, request));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(*dialog);
}

QString QtUserDialogs::saveFile(QWidget* parent, const FileDialogRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parent, request));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    return runFileDialog(*dialog);
}

int QtUserDialogs::runModal(QDialog& dialog) { return dialog.exec(); }

void QtUserDialogs::beep() { QApplication::beep(); }

} // namespace platform

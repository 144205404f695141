/*
 * Runs two commands on the open budget: merging the expenses of another budget file into it, and
 * writing a copy of it onto a removable disk. The merge asks for the source file, refuses the
 * budget's own file, backs the budget up, then runs budget::importExpenses. That call is given a
 * callback into ImportProgress, which lets the progress window answer and reports a cancel. Each
 * failure the import can raise ends in its own message, except a cancel, which ends silently. The
 * copy asks the person to insert a disk, then looks the disk up again before writing.
 */
#include "transfers/BudgetTransfers.h"

#include "budget/BudgetCopy.h"
#include "budget/BudgetFile.h"
#include "budget/Import.h"
#include "platform/Session.h"
#include "platform/RemovableDisk.h"
#include "platform/Services.h"
#include "platform/UserDialogs.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

#include <optional>

namespace transfers {

namespace {

const QString InformationTitle = QStringLiteral("Information");

// How often, at most, the import lets the progress window answer.
constexpr qint64 ProgressPollMs = 30;

// Starts the file dialog in the application's directory, filtered to .bgd files.
platform::FileDialogRequest importSourceDialog()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Choose your import database source.");
    request.filter = QStringLiteral("Budgora (*.bgd)");
    request.directory = platform::applicationDirectory();
    request.defaultSuffix = QStringLiteral("bgd");
    return request;
}

// The progress window of a running import: it comes up once the work lasts
// longer than the delay, and its Cancel button stops the import. Until it is
// up the person's input waits, so that no other command runs in the middle
// of the import; once up it is modal.
class ImportProgress {
public:
    // The window is owned by `owner` but also deleted by the destructor, so it never outlives the
    // import that created it.
    ImportProgress(QWidget* owner, const QString& sourcePath, std::chrono::milliseconds delay)
        : window_(new QProgressDialog(owner)), delay_(delay.count())
    {
        window_->setObjectName(QStringLiteral("ImportProgress"));
        window_->setWindowTitle(QStringLiteral("Update (import expenses)"));
        window_->setLabelText(QStringLiteral("Importing the expenses of %1...").arg(sourcePath));
        window_->setCancelButtonText(QStringLiteral("Cancel"));
        // A range of 0 to 0 shows a busy indicator rather than a percentage, since the import
        // reports no count.
        window_->setRange(0, 0);
        window_->setWindowModality(Qt::ApplicationModal);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setMinimumDuration(int(delay.count()));
        clock_.start();
    }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;
    ~ImportProgress() { delete window_.data(); }

    // Lets the window answer; false once the person has cancelled.
    bool keepGoing()
    {
        if (!window_)
            return true;
        // lastPoll_ is 0 only before the first poll. After a poll at 5 ms, a call at 20 ms gives
        // 20 - 5 < 30 and only reads the cancel flag.
        if (clock_.elapsed() - lastPoll_ < ProgressPollMs && lastPoll_ != 0)
            return !window_->wasCanceled();
        // At least 1, so a first poll at elapsed 0 still counts as done and the throttle applies
        // from then on.
        lastPoll_ = std::max<qint64>(1, clock_.elapsed());
        if (!window_->isVisible() && clock_.elapsed() >= delay_)
            window_->show();
        // Before the window shows, input events stay queued, so no other command can start in the
        // middle of the import.
        QCoreApplication::processEvents(window_->isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        // Processing events may have deleted the window; the QPointer is then null and the import
        // goes on.
        return !window_ || !window_->wasCanceled();
    }

private:
    QPointer<QProgressDialog> window_;
    qint64 delay_;
    QElapsedTimer clock_;
    qint64 lastPoll_ = 0;
};

} // namespace

void Exporter(platform::Workspace& workspace, platform::Session& session, std::chrono::milliseconds progressDelay)
{
    QWidget* owner = workspace.mainWidget();
    if (!session.hasBudget())
        return;
    const QString importPath = platform::dialogs().openFile(owner, importSourceDialog());
    if (importPath.isEmpty())
        return;
    const QString budgetPath = session.budgetPath;
    // Compared with the open database's file, not with session.budgetPath, so another path to the
    // same file is still refused.
    if (budget::isSameFile(importPath, session.db.fileName())) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("You cannot import ") + budgetPath +
                                            QStringLiteral(" from itself."));
        return;
    }

    // The backup comes before any write, so the budget as it was before the import can be
    // recovered.
    session.backUpBefore(QStringLiteral("import"));
    budget::ImportResult result;
    {
        // Held in an optional so that it can be reset, restoring the normal cursor before a
        // message box is shown.
        std::optional<platform::BusyCursor> busy(std::in_place);
        ImportProgress progress(owner, importPath, progressDelay);
        try {
            result = budget::importExpenses(session.db, importPath, [&progress] { return progress.keepGoing(); });
        } catch (const budget::ImportCancelled&) {
            // A cancel shows nothing; the busy cursor and the progress window go as the scope
            // ends.
            return;
        } catch (const budget::ImportSourceRefused& refused) {
            busy.reset();
            QString text = QString::fromLatin1(budget::NotABudgetMessage);
            // A damaged source adds its description on the next line, and any other refusal that
            // is not a plain "not a budget" adds it after a blank line.
            if (refused.damaged())
                text += QLatin1Char('\n') + refused.description();
            else if (!refused.notABudget())
                text += QStringLiteral("\n\n") + refused.description();
            platform::dialogs().information(owner, InformationTitle, text);
            return;
        } catch (const budget::DbError& error) {
            busy.reset();
            platform::dialogs().information(
                owner, InformationTitle,
                QStringLiteral("The expenses of %1 could not be imported into %2; the budget is unchanged.\n\n%3")
                    .arg(importPath, budgetPath, error.description()));
            return;
        }
    }

    platform::dialogs().information(
        owner, InformationTitle,
        QStringLiteral("All expenses from ") + importPath + QStringLiteral(" were transferred correctly into the database ") +
            budgetPath + QStringLiteral(".\n") +
            QStringLiteral("%1 expenses added, %2 already present.").arg(result.added).arg(result.alreadyPresent));
    // The search lists, the status line and the follow-up heard of the
    // import from the budget as it committed.
}

void Securite(platform::Workspace& workspace, platform::Session& session)
{
    QWidget* owner = workspace.mainWidget();
    if (!session.hasBudget())
        return;
    const QString budgetPath = session.budgetPath;
    const QString fileName = QFileInfo(budgetPath).fileName();
    // Shown only as a hint in the question; the copy goes wherever the disk is found after the
    // answer.
    const QString found = platform::removableDisk().destination();
    QString question = QStringLiteral("Please insert a removable disk to make your security copy.");
    if (!found.isEmpty())
        question += QStringLiteral("\n\nThe copy will be written to %1.").arg(QDir(found).filePath(fileName));
    question += QStringLiteral("\n\nIs your disk is correctly inserted ?");
    const platform::Answer answer =
        platform::dialogs().message(owner, platform::MessageIcon::Information, platform::MessageButtons::YesNo,
                                    QStringLiteral("Security copy of ") + budgetPath, question);
    if (answer != platform::Answer::Yes)
        return;

    QString written;
    QString problem;
    {
        platform::BusyCursor busy;
        // Looked up again: the disk may have been inserted since the question.
        const QString destination = platform::removableDisk().destination();
        try {
            if (destination.isEmpty())
                throw budget::DbError(QStringLiteral("No removable disk was found."));
            written = budget::writeBudgetCopy(session.db, destination, fileName);
        } catch (const budget::DbError& error) {
            problem = error.description();
        }
    }
    // The message comes after the busy scope has closed, so the normal cursor is back while it
    // shows.
    if (!problem.isEmpty()) {
        platform::dialogs().information(owner, QStringLiteral("Problem with your disk."),
                                        QStringLiteral("You cannot make a security copy from this point.\n\n") +
                                            problem);
        return;
    }
    platform::dialogs().information(owner, InformationTitle,
                                    QStringLiteral("The security copy of %1 is %2.").arg(budgetPath, written));
}

} // namespace transfers

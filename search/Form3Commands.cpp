// The "&Table" menu's commands of the results window.

#include "search/Form3.h"

#include "budget/Expenses.h"
#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/UserDialogs.h"
#include "search/Install.h"
#include "search/ResultsModel.h"
#include "search/SearchLogic.h"
#include "budget/UndoJournal.h"

#include <QTableView>

namespace search {

namespace {

// Title of every information dialog in these commands.
const QString Information = QStringLiteral("Information");

} // namespace

void Form3::ModifyActiveExpense()
{
    // activeRow() is out of range when no row is current, and expense() then gives nothing. The
    // same happens when the row's expense is no longer stored, so the command silently does
    // nothing.
    const std::optional<budget::FoundExpense> expense = model_->expense(activeRow());
    if (!expense)
        return;
    // The expense stays stored until the entry window saves its new version.
    workspace_.modifyExpense(*expense);
    platform::dialogs().information(workspace_.mainWidget(), Information, platform::ModificationPendingText);
    // The results window closes as soon as the modification is handed to the entry window.
    workspace_.closeWindow(ResultsWindow);
}

void Form3::EraseActiveExpense()
{
    const int row = activeRow();
    // The rowid is read straight from the model's list, not through expense(). An expense whose
    // row could not be read can still be erased.
    const std::optional<qint64> rowid =
        row >= 0 && row < int(model_->rowids().size()) ? std::optional(model_->rowids()[std::size_t(row)]) : std::nullopt;
    if (!rowid) {
        platform::dialogs().information(this, Information,
                                        QStringLiteral("Please select the expense that you want to be erased."));
        return;
    }
    // The default answer is No, and any answer other than Yes cancels, returning the focus to the
    // grid.
    if (platform::dialogs().message(this, platform::MessageIcon::Information, platform::MessageButtons::YesNo,
                                    QStringLiteral("Erase an expense"),
                                    QStringLiteral("Do you really want to erase this expense? It will be "
                                                   "unretrievable."),
                                    platform::Answer::No)
        != platform::Answer::Yes) {
        focusGrid();
        return;
    }
    session_.backUpBefore(QStringLiteral("erase"));
    try {
        // The expense is read before deleting it, because its amount is needed afterwards for the
        // statistics.
        const std::optional<budget::FoundExpense> erased = model_->expense(row);
        // The undo step is named after the erased expense's amount and category, or generically
        // when its row could not be read.
        const budget::UndoStep step(session_.db, erased ? QStringLiteral("erase of %1 in %2")
                                                              .arg(erased->amount.toPlainText(session_.decimalSeparator),
                                                                   erased->category)
                                                        : QStringLiteral("erase of 1 expense"));
        // The statistics only forget the expense when the delete reports success and its amount is
        // known.
        if (budget::deleteExpense(session_.db, *rowid) && erased)
            forgetFound(erased->amount);
    } catch (const std::exception& error) {
        // A failure already reported by toldByDamageNotice gets no second dialog. After any
        // failure the row stays in the grid and the statistics are unchanged.
        if (!platform::toldByDamageNotice(error))
            platform::dialogs().information(this, Information, QString::fromStdString(error.what()));
        focusGrid();
        return;
    }
    model_->removeExpenseRow(row);
    // Keeps the cursor on the same row number, or on the new last row. For example, erasing row 4
    // of 5 leaves 4 rows, and row 3 becomes current. The cursor keeps its column, or column 0 when
    // none was current.
    grid_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), std::max(0, grid_->currentIndex().column())));
    // The status line, the search lists and the follow-up heard of the erasing.
    // The statistics line describes the rows shown, the erased one no more.
    workspace_.showStatistics(statistics_);
    focusGrid();
}

void Form3::forgetFound(budget::Money amount)
{
    // Count and total are adjusted directly; only a vanished extreme needs the database again.
    --found_.count;
    found_.total -= amount;
    // The last expense gone resets every figure to its empty state.
    if (found_.count <= 0)
        found_ = {};
    else if (amount == found_.minimum || amount == found_.maximum)
        // Only erases change the budget while the results are shown: the
        // rows left are what the query finds now.
        found_ = budget::searchStatistics(session_.db, query_);
    // The statistics text is only rebuilt when the listing search supplied a writer.
    if (writeStatistics_)
        statistics_ = writeStatistics_(found_);
}

void Form3::ViewDescription()
{
    const std::optional<budget::FoundExpense> expense = model_->expense(activeRow());
    if (!expense)
        return;
    // A missing description and an empty one get the same message.
    if (!expense->description || expense->description->isEmpty())
        platform::dialogs().information(this, Information, QStringLiteral("This expense does not have a description."));
    else
        platform::dialogs().information(this, QStringLiteral("Active expense description"), *expense->description);
    focusGrid();
}

void Form3::toggleField(int column)
{
    // The flag is flipped first so that FormatResultColumns lays out the grid with the new choice.
    toggleColumn(session_.columns, column);
    FormatResultColumns();
    workspace_.saveOptions();
}

} // namespace search

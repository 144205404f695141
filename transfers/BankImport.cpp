/*
 * Imports a bank statement into the open budget in several steps. It checks that the budget can be
 * written, asks for a file, and reads it, rereading with a saved CSV preset's columns or a chosen
 * date order when needed. It then classifies each line against the budget and shows the lines in
 * BankImportWindow. When the window is accepted, the ticked rows and any preset to save are
 * written inside one transaction, after a backup and under one undo step. A closing report counts
 * what was added and why the other lines were skipped.
 */
#include "transfers/BankImport.h"

#include "budget/UndoJournal.h"

#include "budget/Categories.h"
#include "budget/Modes.h"
#include "budget/UndoJournal.h"
#include "platform/Services.h"
#include "platform/Session.h"
#include "platform/UserDialogs.h"
#include "platform/Workspace.h"
#include "transfers/BankImportModel.h"
#include "transfers/BankImportWindow.h"
#include "transfers/BankMatching.h"
#include "transfers/BankStatement.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace transfers {

namespace {

const QString InformationTitle = QStringLiteral("Information");

// Builds the open-file request: statement extensions first, then all files, starting in the
// application directory, with no default suffix.
platform::FileDialogRequest statementDialog()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Import a bank statement");
    request.filter = QStringLiteral("Bank statements (*.csv *.txt *.ofx *.qfx *.qif *.xml);;All files (*)");
    request.directory = platform::applicationDirectory();
    request.defaultSuffix.clear();
    return request;
}

// Reads the file, asking for the order of its dates when they leave it
// open, and with the columns of the preset its header names. Nothing when
// the person gave up or the file does not read (the person was told).
std::optional<Statement> readStatementFile(QWidget* owner, const budget::Database& db, const QString& path,
                                           QString* presetName, QByteArray* fileBytes, ReadOptions* used)
{
    // fileBytes, presetName and used are written only on success, while the file is read once.
    // Every reread parses the same bytes with the options gathered so far. Say a preset set the
    // columns and the dates then turn out ambiguous: the date-order reread still uses the preset's
    // columns.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    ReadOptions options;
    try {
        ReadResult result;
        {
            platform::BusyCursor busy;
            // The first pass uses default options, so the header and the columns guessed from the
            // content can be compared with a saved preset.
            result = readStatement(bytes, options);
        }
        // The preset is looked up only when the first read left no date order to ask for.
        // presetName is set whenever a preset matches, even if its columns equal the guessed ones
        // and no reread happens.
        if (result.statement.kind == StatementKind::Csv && !result.needsDateOrder) {
            if (const std::optional<CsvPreset> preset = presetForHeader(db, result.statement.csv.header)) {
                *presetName = preset->name;
                if (preset->columns != result.statement.csv.columns) {
                    options.columns = preset->columns;
                    platform::BusyCursor busy;
                    result = readStatement(bytes, options);
                }
            }
        }
        // This flag comes from the latest read, including one made with preset columns. The
        // person's answer is kept in options so that the later rereads from the preview parse
        // dates the same way.
        if (result.needsDateOrder) {
            const bool dayFirst = platform::dialogs().askYesNo(
                owner, QStringLiteral("Order of the dates"),
                QStringLiteral("Every date of %1 reads both as day/month and as month/day (%2).\n\n"
                               "Do the dates give the day first (31/12/2024)? Answer No if they give the month "
                               "first (12/31/2024).")
                    .arg(QFileInfo(path).fileName(), result.ambiguousDates.join(QStringLiteral(", "))));
            options.dateOrder = dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
            platform::BusyCursor busy;
            result = readStatement(bytes, options);
        }
        *fileBytes = bytes;
        *used = options;
        return result.statement;
    } catch (const StatementError& error) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("The file %1 cannot be imported; nothing was written.\n\n%2")
                                            .arg(path, error.message()));
    }
    return std::nullopt;
}

// Builds the closing message from the written counts and the model's tick states. Example: 10 rows
// with 7 ticked give skipped 3, the verb "were", and reasons such as "2 already imported, 1 new
// line unticked". A reason is listed only for a class with unticked rows.
QString reportOf(const ImportCounts& counts, const BankImportModel& model)
{
    QString text = QStringLiteral("%1 and %2 were added.")
                       .arg(budget::countOf(counts.expenses, "expense"), budget::countOf(counts.incomes, "income"));
    const int skipped = model.rowCount() - model.tickedCount();
    if (skipped == 0)
        return text;
    QStringList reasons;
    // Each reason worded for one line and for several.
    const struct {
        LineClass lineClass;
        const char* one;
        const char* several;
    } kinds[] = {{LineClass::AlreadyImported, "already imported", "already imported"},
                 {LineClass::PossibleMatch, "possible match left unticked", "possible matches left unticked"},
                 {LineClass::ErasedEarlier, "erased earlier and left unticked", "erased earlier and left unticked"},
                 {LineClass::New, "new line unticked", "new lines unticked"}};
    // Already-imported rows start unticked and cannot be ticked, because flags() gives them no
    // check box. So their count here equals their number in the statement.
    for (const auto& kind : kinds)
        if (const int count = model.untickedOf(kind.lineClass))
            reasons << QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? kind.one : kind.several));
    return text + QStringLiteral(" %1 %2 skipped: %3.")
                      .arg(budget::countOf(skipped, "line"), skipped == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                           reasons.join(QStringLiteral(", ")));
}

} // namespace

// The line count passed in is the number of chosen rows, not the number of lines in the file.
QString undoNameOfImport(int lines, const QString& fileName)
{
    return QStringLiteral("import of %1 from %2").arg(budget::countOf(lines, "line"), fileName);
}

void importBankStatement(platform::Workspace& workspace, platform::Session& session)
{
    QWidget* owner = workspace.mainWidget();
    if (!session.hasBudget())
        return;
    // The budget is refused before the file dialog opens, so the person does not pick and parse a
    // file that cannot be written.
    if (session.db.isReadOnly() || session.db.isBeingChecked() || session.db.isDamaged()) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("The budget %1 cannot be written now: no statement can be "
                                                       "imported into it.")
                                            .arg(session.budgetPath));
        return;
    }
    const QString path = platform::dialogs().openFile(owner, statementDialog());
    if (path.isEmpty())
        return;
    QString presetName;
    QByteArray bytes;
    ReadOptions options;
    const std::optional<Statement> statement = readStatementFile(owner, session.db, path, &presetName, &bytes, &options);
    if (!statement)
        return;

    BankPreview preview;
    preview.fileName = QFileInfo(path).fileName();
    // Only CSV statements have columns to change, so only they get a preset offer and a reread
    // callback.
    preview.offersPreset = statement->kind == StatementKind::Csv;
    preview.presetName = presetName;
    preview.dateFormat = session.dateFormat;
    preview.decimalSeparator = session.decimalSeparator;
    if (statement->kind == StatementKind::Csv) {
        preview.header = statement->csv.header;
        preview.columns = statement->csv.columns;
        // Captures the locals of this function by reference, including bytes, options and
        // statement. This works only because the modal window that calls it ends before the
        // function returns. The callback must not be kept after that.
        preview.reread = [&](const CsvColumns& columns) -> std::optional<QList<ClassifiedLine>> {
            ReadOptions again = options;
            again.columns = columns;
            // Reuses the date order settled when the file was first read, so changing columns
            // never asks the date question again.
            again.dateOrder = statement->dateOrder;
            try {
                platform::BusyCursor busy;
                return classifyLines(session.db, readStatement(bytes, again).statement.lines);
            } catch (const StatementError& error) {
                platform::dialogs().information(owner, InformationTitle,
                                                QStringLiteral("The file does not read with these columns.\n\n%1")
                                                    .arg(error.message()));
            }
            return std::nullopt;
        };
    }
    {
        platform::BusyCursor busy;
        preview.lines = classifyLines(session.db, statement->lines);
        preview.categories = budget::categoryNames(session.db);
        preview.modes = budget::modeNames(session.db);
        // The remembered mode comes from the account of the first line only.
        preview.mode = rememberedMode(session.db, statement->lines.first().accountId);
    }
    BankImportWindow window(preview, owner);
    // Anything but acceptance leaves the budget untouched, since no write has started yet.
    if (platform::dialogs().runModal(window) != QDialog::Accepted)
        return;

    const ImportChoices choices = window.choices();
    const QString undoName = undoNameOfImport(int(choices.rows.size()), preview.fileName);
    ImportCounts counts;
    try {
        platform::BusyCursor busy;
        // The backup, the undo step, the row writes and the preset save all sit in one try block.
        // A DbError from any of them leads to the same message and no report.
        session.backUpBefore(QStringLiteral("bank import"));
        const budget::UndoStep step(session.db, undoName);
        budget::Transaction transaction(session.db);
        counts = writeImportRows(session.db, choices);
        // The preset is saved inside the same transaction, so it is committed only together with
        // the rows.
        if (!window.presetToSave().isEmpty())
            savePreset(session.db, window.presetToSave(), statement->csv.header, window.columns());
        transaction.commit();
    } catch (const budget::DbError& error) {
        platform::dialogs().information(owner, InformationTitle,
                                        QStringLiteral("The statement %1 could not be imported; the budget is "
                                                       "unchanged.\n\n%2")
                                            .arg(path, error.description()));
        return;
    }
    // The report reads tick states from the window's model after the write, so it describes the
    // choices that were written.
    platform::dialogs().information(owner, InformationTitle,
                                    reportOf(counts, window.model()));
}

} // namespace transfers

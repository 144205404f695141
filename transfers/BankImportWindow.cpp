/*
 * Shows the preview dialog of a bank-statement import and collects what the person chose in it.
 * The constructor builds the summary, the payment mode, an optional preset name, an optional row
 * of column pickers for re-reading a CSV file, and the grid. The grid runs on a BankImportModel
 * that showLines replaces whenever the lines change, each time reconnecting the summary to the new
 * model. readWithChosenColumns turns the pickers into CsvColumns and calls the preview's reread
 * function. confirm checks the ticked rows before accepting, and choices and presetToSave are read
 * from the dialog afterwards.
 */
#include "transfers/BankImportWindow.h"

#include "platform/Services.h"
#include "platform/UserDialogs.h"
#include "transfers/BankImportModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace transfers {

namespace {

// Shared by every information dialog this window opens.
const QString InformationTitle = QStringLiteral("Information");

// The category of an expense is chosen among the budget's categories.
class CategoryDelegate : public QStyledItemDelegate {
public:
    // The list is copied once; every editor the delegate creates offers the same categories.
    CategoryDelegate(QStringList categories, QObject* parent)
        : QStyledItemDelegate(parent), categories_(std::move(categories))
    {
    }
    // The combo box is not made editable, so a category can only be picked from the budget's list.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CategoryEditor"));
        box->setAccessibleName(QStringLiteral("Category"));
        box->addItems(categories_);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findText gives -1 when the cell's text is not in the list, an empty proposal for
        // instance; max turns that into 0, so the first category is preselected.
        box->setCurrentIndex(std::max(0, int(box->findText(index.data(Qt::EditRole).toString()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The model's setData decides what becomes of the chosen text.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList categories_;
};

} // namespace

namespace {

// The roles a CSV column may have, in the order the window shows them.
struct ColumnRole {
    const char* name;
    const char* caption;
    // A pointer to a member of CsvColumns, so that one loop can read and write every role's column
    // index.
    int CsvColumns::*column;
};
// The position of each entry is also the position of its combo box in columnBoxes_;
// readWithChosenColumns pairs the two by index.
const ColumnRole ColumnRoles[] = {
    {"date", "Date", &CsvColumns::date},         {"amount", "Amount", &CsvColumns::amount},
    {"debit", "Debit", &CsvColumns::debit},      {"credit", "Credit", &CsvColumns::credit},
    {"payee", "Payee", &CsvColumns::payee},      {"memo", "Memo", &CsvColumns::memo},
    {"id", "Transaction id", &CsvColumns::id},
};

} // namespace

// preview_ keeps the reread function, date format and decimal separator for later calls to
// showLines; columns_ starts as the columns the file was first read with.
BankImportWindow::BankImportWindow(const BankPreview& preview, QWidget* parent)
    : QDialog(parent), preview_(preview), columns_(preview.columns)
{
    setObjectName(QStringLiteral("BankImport"));
    setWindowTitle(QStringLiteral("Import a bank statement: %1").arg(preview.fileName));
    auto* layout = new QVBoxLayout(this);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("Summary"));
    summary_->setAccessibleName(QStringLiteral("Summary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    auto* form = new QFormLayout;
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("Mode"));
    mode_->setAccessibleName(QStringLiteral("Payment mode of the expenses"));
    mode_->setPlaceholderText(QStringLiteral("choose the payment mode"));
    mode_->addItems(preview.modes);
    // indexOf gives -1 when the remembered mode is empty or not in the list, which leaves no
    // selection, so the placeholder shows and confirm asks for a mode if an expense is ticked.
    mode_->setCurrentIndex(int(preview.modes.indexOf(preview.mode)));
    form->addRow(QStringLiteral("Payment mode of the expenses:"), mode_);
    // Otherwise preset_ stays null and presetToSave returns an empty string.
    if (preview.offersPreset) {
        preset_ = new QLineEdit(preview.presetName, this);
        preset_->setObjectName(QStringLiteral("PresetName"));
        preset_->setAccessibleName(QStringLiteral("Save the columns as the preset"));
        preset_->setMaxLength(50);
        preset_->setPlaceholderText(QStringLiteral("a name, to read this bank's files the same way next time"));
        form->addRow(QStringLiteral("Save the columns as the preset:"), preset_);
    }
    layout->addLayout(form);

    // The pickers only appear when the file can be read again and its header has cells to pick
    // from.
    if (preview.reread && !preview.header.isEmpty()) {
        auto* columns = new QHBoxLayout;
        columns->addWidget(new QLabel(QStringLiteral("Columns:"), this));
        for (const ColumnRole& role : ColumnRoles) {
            auto* box = new QComboBox(this);
            box->setObjectName(QStringLiteral("Column_%1").arg(QLatin1String(role.name)));
            box->setAccessibleName(QStringLiteral("Column of the %1").arg(QString::fromLatin1(role.caption).toLower()));
            // This extra first item shifts every header cell by one: column index -1 maps to item
            // 0, and column 2 maps to item 3.
            box->addItem(QStringLiteral("(none)"));
            box->addItems(preview.header);
            box->setCurrentIndex(columns_.*role.column + 1);
            auto* label = new QLabel(QString::fromLatin1(role.caption) + QLatin1Char(':'), this);
            label->setBuddy(box);
            columns->addWidget(label);
            columns->addWidget(box);
            columnBoxes_ << box;
        }
        auto* apply = new QPushButton(QStringLiteral("Read again"), this);
        apply->setObjectName(QStringLiteral("ReadAgain"));
        apply->setToolTip(QStringLiteral("Read the file again with these columns"));
        connect(apply, &QPushButton::clicked, this, &BankImportWindow::readWithChosenColumns);
        columns->addWidget(apply);
        columns->addStretch();
        layout->addLayout(columns);
    }

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Lines"));
    grid_->setAccessibleName(QStringLiteral("Statement lines"));
    // The delegate is parented to the grid, so it is deleted with it; only the Category column
    // uses it.
    grid_->setItemDelegateForColumn(BankImportModel::Category, new CategoryDelegate(preview.categories, grid_));
    // AnyKeyPressed lets typing in a cell start editing it without a double click.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // A fixed height from the font spares the view from measuring each row.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setWordWrap(false);
    grid_->setMinimumSize(900, 400);
    // Sized from the first rows only, so that a long statement opens at once.
    grid_->horizontalHeader()->setResizeContentsPrecision(200);
    layout->addWidget(grid_, 1);
    // Must come after grid_ and summary_ exist, since showLines uses both.
    showLines(preview.lines);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* confirm = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("Confirm"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // Import goes through confirm, which may refuse; Cancel rejects at once.
    connect(confirm, &QPushButton::clicked, this, &BankImportWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // As wide as the lines' columns, within the screen.
    if (const QScreen* shownOn = screen()) {
        const QRect area = shownOn->availableGeometry();
        // On an available area of 1920 by 1040 pixels this gives min(1728, 1240) = 1240 by
        // min(832, 640) = 640.
        resize(std::min(area.width() * 9 / 10, 1240), std::min(area.height() * 8 / 10, 640));
    }

}

void BankImportWindow::showLines(const QList<ClassifiedLine>& lines)
{
    // The old model is deleted only after the view has switched to the new one, so the view never
    // points at a deleted model; on the first call old is null and the delete does nothing.
    BankImportModel* old = model_;
    model_ = new BankImportModel(lines, preview_.dateFormat, preview_.decimalSeparator, this);
    grid_->setModel(model_);
    delete old;
    grid_->resizeColumnsToContents();
    // Free-text columns are capped at 220 pixels so one long text does not push the others off
    // screen; the Category column gets at least 120 so its combo box fits.
    for (const int column : {BankImportModel::Payee, BankImportModel::Recorded, BankImportModel::Store,
                             BankImportModel::Description, BankImportModel::Memo})
        grid_->setColumnWidth(column, std::min(grid_->columnWidth(column), 220));
    grid_->setColumnWidth(BankImportModel::Category, std::max(grid_->columnWidth(BankImportModel::Category), 120));
    // The old model's connection ends with its deletion; ticks and edits in the new model refresh
    // the summary.
    connect(model_, &QAbstractItemModel::dataChanged, this, &BankImportWindow::showSummary);
    showSummary();
}


void BankImportWindow::readWithChosenColumns()
{
    CsvColumns chosen;
    for (qsizetype i = 0; i < columnBoxes_.size(); ++i)
        chosen.*ColumnRoles[i].column = columnBoxes_[i]->currentIndex() - 1;
    if (chosen.date < 0 || !chosen.hasAmounts()) {
        platform::dialogs().information(this, InformationTitle,
                                        QStringLiteral("Choose the column of the date and that of the amount (or "
                                                       "those of the debit and the credit)."));
        return;
    }
    const std::optional<QList<ClassifiedLine>> lines = preview_.reread(chosen);
    // With no result the grid and columns_ keep the previous reading.
    if (!lines)
        return;
    // Updated only on success, so columns() always describes the lines on show.
    columns_ = chosen;
    showLines(*lines);
}

void BankImportWindow::showSummary()
{
    // One counter per class, indexed by the enum's integer value.
    int counts[4] = {};
    for (int row = 0; row < model_->rowCount(); ++row)
        ++counts[int(model_->line(row).lineClass)];
    summary_->setText(QStringLiteral("%1 lines: %2 new, %3 already imported, %4 possible matches, %5 erased earlier. "
                                     "%6 ticked to import.")
                          .arg(model_->rowCount())
                          .arg(counts[int(LineClass::New)])
                          .arg(counts[int(LineClass::AlreadyImported)])
                          .arg(counts[int(LineClass::PossibleMatch)])
                          .arg(counts[int(LineClass::ErasedEarlier)])
                          .arg(model_->tickedCount()));
    // Gives screen readers the same counts as the visible text.
    summary_->setAccessibleDescription(summary_->text());
}

// The checks run in order: some row ticked, then a mode if any ticked row is an expense, then a
// category for each ticked expense; the first failure explains itself and returns without
// accepting.
void BankImportWindow::confirm()
{
    const QList<ImportRow> rows = model_->tickedRows();
    if (rows.isEmpty()) {
        platform::dialogs().information(this, InformationTitle, QStringLiteral("No line is ticked: nothing to import."));
        return;
    }
    // An import of incomes only may leave the mode empty.
    const bool expenses = std::any_of(rows.begin(), rows.end(), [](const ImportRow& row) { return row.line.isExpense(); });
    if (expenses && mode_->currentText().isEmpty()) {
        platform::dialogs().information(this, InformationTitle, QStringLiteral("Choose the payment mode of the expenses."));
        mode_->setFocus();
        return;
    }
    // Walks the model's rows rather than tickedRows so that the first ticked expense without a
    // category can be selected in the grid.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex category = model_->index(row, BankImportModel::Category);
        if (model_->data(model_->index(row, BankImportModel::Ticked), Qt::CheckStateRole) == Qt::Checked &&
            model_->line(row).isExpense() && category.data().toString().isEmpty()) {
            platform::dialogs().information(
                this, InformationTitle,
                QStringLiteral("Choose the category of the expense of line %1 (%2).")
                    .arg(model_->line(row).line.sourceLine)
                    .arg(model_->line(row).line.payee));
            grid_->setCurrentIndex(category);
            grid_->setFocus();
            return;
        }
    }
    accept();
}

// The account of the first line stands for the whole import; with no lines it keeps ImportChoices'
// default.
ImportChoices BankImportWindow::choices() const
{
    ImportChoices choices;
    choices.rows = model_->tickedRows();
    choices.mode = mode_->currentText();
    if (model_->rowCount() > 0)
        choices.account = model_->line(0).line.accountId;
    return choices;
}

// Trimmed, so a name of spaces only means no preset.
QString BankImportWindow::presetToSave() const { return preset_ ? preset_->text().trimmed() : QString(); }

} // namespace transfers

/*
 * Holds the statement lines shown in the import preview, one Row per classified line. Each Row
 * keeps the person's tick, category, store and description next to the line. The constructor
 * proposes these values: only new lines start ticked. data() renders each column, and flags()
 * decides which cells can be ticked or edited. setData() accepts only edits that flags() allows.
 * tickedRows() hands the chosen rows to the writer, while untickedOf() and tickedCount() feed the
 * closing report.
 */
#include "transfers/BankImportModel.h"

#include "budget/Dates.h"

#include <QFont>

namespace transfers {

BankImportModel::BankImportModel(QList<ClassifiedLine> lines, QString dateFormat, QChar decimalSeparator,
                                 QObject* parent)
    : QAbstractTableModel(parent), dateFormat_(std::move(dateFormat)), decimalSeparator_(decimalSeparator)
{
    rows_.reserve(lines.size());
    for (ClassifiedLine& line : lines) {
        Row row;
        row.ticked = line.lineClass == LineClass::New;
        row.category = line.proposedCategory;
        // An expense takes the proposed store when there is one. Otherwise, and for every income,
        // the store is derived from the payee.
        row.store = line.isExpense() && !line.proposedStore.isEmpty() ? line.proposedStore : storeOfPayee(line.line.payee);
        row.description = descriptionOfMemo(line.line.memo, line.line.payee);
        // The line is moved into the row only after the fields above have read from it.
        row.line = std::move(line);
        rows_ << std::move(row);
    }
}

// The model is a flat table, so a valid parent has no children.
int BankImportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int BankImportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString BankImportModel::classText(LineClass lineClass)
{
    switch (lineClass) {
    case LineClass::New:
        return QStringLiteral("new");
    case LineClass::AlreadyImported:
        return QStringLiteral("already imported");
    case LineClass::PossibleMatch:
        return QStringLiteral("possible match");
    case LineClass::ErasedEarlier:
        return QStringLiteral("erased earlier");
    }
    // Reached only for a value outside the four listed classes, which then shows as an empty text.
    return {};
}

QVariant BankImportModel::data(const QModelIndex& index, int role) const
{
    // Guards against a stale index after the rows change.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    const StatementLine& line = row.line.line;
    const bool expense = row.line.isExpense();
    if (role == Qt::CheckStateRole && index.column() == Ticked)
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && index.column() == Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Italics mark a category the model proposed and the person has not yet set. The tooltip below
    // uses the same test.
    if (role == Qt::FontRole && index.column() == Category && expense && !row.categoryChosen && !row.category.isEmpty()) {
        QFont font;
        font.setItalic(true);
        return font;
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == Category && expense && !row.categoryChosen && !row.category.isEmpty())
            return QStringLiteral("Proposed from your earlier choices for this payee");
        if (index.column() == Memo)
            return line.memo;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Ticked:
        // The tick column shows only its check box, but screen readers get a word for its state.
        return role == Qt::AccessibleTextRole ? QVariant(row.ticked ? QStringLiteral("imported") : QStringLiteral("not imported"))
                                              : QVariant();
    case Date:
        return budget::formatDate(line.date, dateFormat_);
    case Amount:
        return line.amount.toPlainText(decimalSeparator_);
    case Payee:
        return line.payee;
    case Memo:
        // Newlines are flattened for the one-line cell, while the tooltip keeps the memo as it is.
        return QString(line.memo).replace(QLatin1Char('\n'), QLatin1Char(' '));
    case Class: {
        QString text = classText(row.line.lineClass);
        if (line.reversal)
            text += QStringLiteral(" (reversal)");
        return text;
    }
    case Category:
        return expense ? row.category : QStringLiteral("(income)");
    case Store:
        return row.store;
    case Description:
        return row.description;
    case Recorded:
        if (!row.line.match)
            return {};
        // Shows the matched record as date, amount, category and store, separated by two spaces.
        // When the record has no store, its description takes the store's place.
        return QStringLiteral("%1  %2  %3  %4")
            .arg(budget::formatDate(row.line.match->date, dateFormat_),
                 row.line.match->amount.toPlainText(decimalSeparator_), row.line.match->category,
                 row.line.match->store.isEmpty() ? row.line.match->description : row.line.match->store);
    default:
        return {};
    }
}

QVariant BankImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles are indexed by section, so their order has to follow the column numbering.
    static const char* const titles[ColumnCount] = {
        "Import",   "Date",  "Amount",          "Payee",       "What the import does", "Expense already recorded",
        "Category", "Store or source", "Description", "Memo"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags BankImportModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Row& row = rows_[index.row()];
    // Already-imported rows are read-only and cannot be ticked, so they keep the unticked state
    // given in the constructor.
    if (row.line.lineClass == LineClass::AlreadyImported)
        return flags;
    if (index.column() == Ticked)
        flags |= Qt::ItemIsUserCheckable;
    if ((index.column() == Category && row.line.isExpense()) || index.column() == Store || index.column() == Description)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool BankImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Checking flags() first rejects edits and ticks that the view should not have offered, such
    // as a category for an income.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    Row& row = rows_[index.row()];
    if (index.column() == Ticked && role == Qt::CheckStateRole) {
        row.ticked = value.value<Qt::CheckState>() == Qt::Checked;
    } else if (role == Qt::EditRole && index.column() == Category) {
        row.category = value.toString();
        row.categoryChosen = true;
    } else if (role == Qt::EditRole && index.column() == Store) {
        // A typed store goes through the same storeOfPayee normalisation as a store derived from a
        // payee.
        row.store = storeOfPayee(value.toString());
    } else if (role == Qt::EditRole && index.column() == Description) {
        row.description = descriptionOfMemo(value.toString(), QString());
    } else {
        return false;
    }
    // The whole row is refreshed because setting categoryChosen changes the Category cell's font
    // and tooltip, not just its text.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    return true;
}

QList<ImportRow> BankImportModel::tickedRows() const
{
    // The rows keep their statement order.
    QList<ImportRow> ticked;
    for (const Row& row : rows_)
        if (row.ticked)
            ticked << ImportRow{row.line, row.category, row.store, row.description};
    return ticked;
}

// For example, with rows new/unticked, new/ticked and possible match/unticked, untickedOf(New)
// counts 1.
int BankImportModel::untickedOf(LineClass lineClass) const
{
    return int(std::count_if(rows_.begin(), rows_.end(),
                             [lineClass](const Row& row) { return !row.ticked && row.line.lineClass == lineClass; }));
}

int BankImportModel::tickedCount() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.ticked; }));
}

} // namespace transfers

/*
 * A read-only table model over an IncomeListing for the income grid. setRows swaps in a whole new
 * listing within a model reset; data then formats each cell on request from the row and from the
 * session's date format and decimal separator, read at each call. Descriptions are decoded from
 * the listing's byte block only for the cells asked for.
 */
#include "income/IncomeModel.h"

#include "budget/Dates.h"
#include "platform/Session.h"

namespace income {

IncomeModel::IncomeModel(const platform::Session& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session)
{
}

void IncomeModel::setRows(IncomeListing listing)
{
    // Views must not read listing_ between the reset's begin and end, so the move sits inside
    // them.
    beginResetModel();
    listing_ = std::move(listing);
    endResetModel();
}

int IncomeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(listing_.rows.size()); }

int IncomeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant IncomeModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond the listing give nothing.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Amounts are right-aligned, the other columns left-aligned, all vertically centred.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() == Amount ? Qt::AlignRight : Qt::AlignLeft));
    // Display and tooltip give the same text, so a cut-off cell can be read whole in its tooltip.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const IncomeRow& row = listing_.rows[std::size_t(index.row())];
    switch (index.column()) {
    case Source:
        return row.source;
    case Description:
        return listing_.description(row).value_or(QString());
    case Date:
        // A row without a stored date shows an empty cell.
        return row.date.isValid() ? budget::formatDate(row.date, session_.dateFormat) : QString();
    case Amount:
        return row.amount ? row.amount->toDisplayText(session_.decimalSeparator) : QString();
    default:
        return {};
    }
}

QVariant IncomeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions follow the order of the Column enum; a section outside it has no caption.
    static const char* const captions[] = {"Source", "Description", "Date", "Amount received"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags IncomeModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace income

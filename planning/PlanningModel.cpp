/*
 * Sorts the planning rows by their categories' reading keys and shows them as a read-only
 * five-column table of the category, its two amounts and its two messages. setRows replaces the
 * whole content at once, and replaceRow updates one row in place. planningRow and replaceRow
 * address rows by their position in the sorted order. Amounts are formatted with the decimal
 * separator given at construction.
 */
#include "planning/PlanningModel.h"

#include "budget/TextFunctions.h"

#include <algorithm>
#include <numeric>

namespace planning {

PlanningModel::PlanningModel(QChar decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), separator_(decimalSeparator)
{
}

// Sorts positions rather than the rows, so each key is computed once and the rows are then moved
// once. stable_sort keeps rows with equal keys in the order they came in; for example, keys [k2,
// k1, k1] give the order 1, 2, 0. The reset brackets both the clear and the refill, so views never
// see a half-filled vector.
void PlanningModel::setRows(std::vector<budget::PlanningRow> rows)
{
    // The categories in the order the search lists give them, whatever the
    // locale (the C locale has no collation of its own).
    std::vector<QByteArray> keys;
    keys.reserve(rows.size());
    for (const budget::PlanningRow& row : rows)
        keys.push_back(budget::readingKey(row.category));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    for (const std::size_t i : order)
        rows_.push_back(std::move(rows[i]));
    endResetModel();
}

// The row keeps its position even if the new planning's category would sort elsewhere. at() throws
// for a row outside the vector before anything is emitted, and dataChanged then covers every
// column of that one row.
void PlanningModel::replaceRow(int row, const budget::PlanningRow& planning)
{
    rows_.at(std::size_t(row)) = planning;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int PlanningModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PlanningModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PlanningModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end can come from a stale index; they yield an empty variant rather than an
    // out-of-range read.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const budget::PlanningRow& row = rows_[std::size_t(index.row())];
    const bool amount = index.column() == WarningAmount || index.column() == ExceededAmount;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (amount ? Qt::AlignRight : Qt::AlignLeft));
    // The tooltip repeats the display text, so a cell too narrow for its message can still be
    // read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const auto shown = [this](const std::optional<budget::Money>& value) {
        return value ? value->toDisplayText(separator_) : QString(); // Null: an empty cell
    };
    switch (index.column()) {
    case Category:
        return row.category;
    case WarningAmount:
        return shown(row.warningAmount);
    case ExceededAmount:
        return shown(row.exceededAmount);
    case WarningMessage:
        return row.warningMessage.value_or(QString());
    case ExceededMessage:
        return row.exceededMessage.value_or(QString());
    default:
        return {};
    }
}

// Vertical headers and other roles fall back to the base class. The captions follow the Column
// enum's order, and any other section gets no text.
QVariant PlanningModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"Category", "Warning amount", "Exceeded amount", "Warning message",
                                           "Exceeded message"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags PlanningModel::flags(const QModelIndex& index) const
{
    // Read-only: rows are edited in the entry frame below the grid.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace planning

#include "planning/PlanningModel.h"

#include <QCollator>

#include <algorithm>

namespace planning {

PlanningModel::PlanningModel(QChar decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), separator_(decimalSeparator)
{
}

void PlanningModel::setRows(std::vector<budget::PlanningRow> rows)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&collator](const budget::PlanningRow& a, const budget::PlanningRow& b) {
        return collator.compare(a.category, b.category) < 0;
    });
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void PlanningModel::replaceRow(int row, const budget::PlanningRow& planning)
{
    rows_.at(std::size_t(row)) = planning;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int PlanningModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PlanningModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PlanningModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const budget::PlanningRow& row = rows_[std::size_t(index.row())];
    const bool amount = index.column() == WarningAmount || index.column() == ExceededAmount;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (amount ? Qt::AlignRight : Qt::AlignLeft));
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

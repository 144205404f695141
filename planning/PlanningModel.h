#pragma once

#include "budget/Planning.h"

#include <QAbstractTableModel>
#include <QChar>

#include <vector>

namespace planning {

// The rows of the manual planning grid: every category's planning, one row
// each, in name order (letter case aside, in the user's collation). A row
// keeps the category's name as it was read: that name is its key.
class PlanningModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Category, WarningAmount, ExceededAmount, WarningMessage, ExceededMessage, ColumnCount };

    explicit PlanningModel(QChar decimalSeparator, QObject* parent = nullptr);

    void setRows(std::vector<budget::PlanningRow> rows);
    const budget::PlanningRow& planningRow(int row) const { return rows_.at(std::size_t(row)); }
    void replaceRow(int row, const budget::PlanningRow& planning);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QChar separator_;
    std::vector<budget::PlanningRow> rows_;
};

} // namespace planning

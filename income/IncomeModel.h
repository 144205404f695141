#pragma once

#include "income/IncomeLogic.h"

#include <QAbstractTableModel>

namespace platform {
struct Session;
}

namespace income {

// The listed income for the income grid: source, description, date in the
// session's date format, amount received. Read-only; each row keeps its
// rowid so that the current row can be deleted.
class IncomeModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Source, Description, Date, Amount, ColumnCount };

    explicit IncomeModel(const platform::Session& session, QObject* parent = nullptr);

    void setRows(IncomeListing listing);
    const IncomeRow& incomeRow(int row) const { return listing_.rows.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const platform::Session& session_;
    IncomeListing listing_;
};

} // namespace income

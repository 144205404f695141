#pragma once

#include "budget/ExpenseSearch.h"

#include <QAbstractTableModel>
#include <QCache>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
struct Session;
}

namespace search {

// The found expenses for the results grid: only their rowids are kept, in
// display order, and the rows the view asks for are read from the budget
// (a few thousand kept at a time). Read-only; the seven columns of
// resultColumns().
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultsModel(const platform::Session& session, QObject* parent = nullptr);
    ~ResultsModel() override;

    void setRows(std::vector<qint64> rowids);
    const std::vector<qint64>& rowids() const { return rowids_; }
    // The stored expense of a row; nothing when the row is out of range or
    // the expense is no longer stored.
    std::optional<budget::FoundExpense> expense(int row) const;
    void removeExpenseRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const platform::Session& session_;
    std::vector<qint64> rowids_;
    mutable std::unique_ptr<budget::ExpenseReader> reader_;
    struct CachedRow {
        bool stored = false; // false: no expense has that rowid any more
        budget::FoundExpense expense;
    };
    mutable QCache<qint64, CachedRow> cache_;
};

} // namespace search

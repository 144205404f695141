#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

namespace planning {

// The follow-up grid's cells as shown: one row per category, nine columns
// (the category, then planned and realised of each month, the oldest month
// first). Read-only; steps move cells between columns.
class FollowUpModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 9;
    using Row = std::array<QString, ColumnCount>;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }
    // Every row's planned and realised cells move one month to the right
    // (`towardsPast`, the oldest month's cells leave and columns 1 and 2 are
    // set from `entering`) or to the left (columns 7 and 8 are set).
    void shift(bool towardsPast, const std::vector<std::array<QString, 2>>& entering);
    // The captions of the four months shown, the oldest first: the columns'
    // headers read "<month> Planned" and "<month> Realised".
    void setMonthCaptions(const std::array<QString, 4>& captions);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> rows_;
    std::array<QString, 4> monthCaptions_;
};

} // namespace planning

/*
 * Holds the follow-up grid's text cells as rows of nine strings and presents them to Qt views,
 * read-only. setRows replaces every row under a model reset, while shift moves cells two columns
 * at a time inside the existing rows and signals only a data change, so views keep their rows and
 * selection. Month captions are kept apart from the cells and become the headers by column: column
 * 0 is the category, odd columns planned, even columns realised.
 */
#include "planning/FollowUpModel.h"

namespace planning {

void FollowUpModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void FollowUpModel::shift(bool towardsPast, const std::vector<std::array<QString, 2>>& entering)
{
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row& row = rows_[r];
        if (towardsPast) {
            // Descending so each source is read before it is overwritten: column 8 takes 6, 7
            // takes 5, and so on down to 3 taking 1; columns 1 and 2 keep their old text until
            // `entering` sets them.
            for (int c = 8; c >= 3; --c)
                row[std::size_t(c)] = row[std::size_t(c - 2)];
        } else {
            // Ascending for the same reason: column 1 takes 3, up to 6 taking 8.
            for (int c = 1; c <= 6; ++c)
                row[std::size_t(c)] = row[std::size_t(c + 2)];
        }
        const std::size_t planned = towardsPast ? 1 : 7;
        // Rows past the end of `entering` keep the copied text in the entering columns.
        if (r < entering.size()) {
            row[planned] = entering[r][0];
            row[planned + 1] = entering[r][1];
        }
    }
    // Column 0 never changes, so the range starts at column 1; an empty model has no valid index
    // to report.
    if (!rows_.empty())
        emit dataChanged(index(0, 1), index(int(rows_.size()) - 1, ColumnCount - 1));
}

int FollowUpModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int FollowUpModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FollowUpModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rows_[std::size_t(index.row())][std::size_t(index.column())];
    return {};
}

Qt::ItemFlags FollowUpModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void FollowUpModel::setMonthCaptions(const std::array<QString, 4>& captions)
{
    monthCaptions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 1, ColumnCount - 1);
}

QVariant FollowUpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Categories");
    // Two columns per caption: section 4 gives (4 - 1) / 2 = 1, the second month, and being even
    // reads "Realised".
    const QString& month = monthCaptions_[std::size_t((section - 1) / 2)];
    return QStringLiteral("%1 %2").arg(month, section % 2 == 1 ? QStringLiteral("Planned") : QStringLiteral("Realised"));
}

} // namespace planning

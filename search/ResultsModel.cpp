/*
 * Feeds the results grid from a list of rowids, reading each expense only when the view asks for a
 * cell. Reads go through one ExpenseReader, created on first need, and land in a QCache keyed by
 * rowid. A rowid with no stored expense is cached too, marked not stored, so it is not read again.
 * setRows replaces the whole list and empties the cache; removeExpenseRow drops one row and its
 * cache entry.
 */
#include "search/ResultsModel.h"

#include "budget/Dates.h"
#include "platform/Session.h"
#include "search/SearchLogic.h"

namespace search {

namespace {

// Each insert costs 1, so the cache holds at most this many rows, dropping older ones as new ones
// come in.
constexpr int CachedRows = 4096;

} // namespace

ResultsModel::ResultsModel(const platform::Session& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session), cache_(CachedRows)
{
}

ResultsModel::~ResultsModel() = default;

void ResultsModel::setRows(std::vector<qint64> rowids)
{
    beginResetModel();
    rowids_ = std::move(rowids);
    cache_.clear();
    endResetModel();
}

std::optional<budget::FoundExpense> ResultsModel::expense(int row) const
{
    if (row < 0 || row >= int(rowids_.size()))
        return std::nullopt;
    const qint64 rowid = rowids_[std::size_t(row)];
    // Keying by rowid rather than by row keeps cached entries valid when removing a row shifts the
    // rows below it.
    const CachedRow* cached = cache_.object(rowid);
    if (!cached) {
        if (!reader_)
            reader_ = std::make_unique<budget::ExpenseReader>(session_.db);
        auto read = std::make_unique<CachedRow>();
        // A read that finds nothing leaves `stored` false, so the row's absence is remembered.
        if (std::optional<budget::FoundExpense> found = reader_->read(rowid)) {
            read->stored = true;
            read->expense = std::move(*found);
        }
        // The pointer is taken before insert, which hands ownership of the row to the cache.
        cached = read.get();
        cache_.insert(rowid, read.release());
    }
    if (!cached->stored)
        return std::nullopt;
    return cached->expense;
}

void ResultsModel::removeExpenseRow(int row)
{
    if (row < 0 || row >= int(rowids_.size()))
        return;
    beginRemoveRows({}, row, row);
    cache_.remove(rowids_[std::size_t(row)]);
    rowids_.erase(rowids_.begin() + row);
    endRemoveRows();
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rowids_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(resultColumns().size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The amount column is right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Tool tips show the same text as the cell, so a clipped value can be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    std::optional<budget::FoundExpense> found;
    try {
        found = expense(index.row());
    } catch (const std::exception&) {
        return {}; // a row the budget refuses to give shows empty
    }
    if (!found)
        return {};
    switch (index.column()) {
    case 0:
        return found->category;
    case 1:
        // A purchase date that is not valid shows as an empty cell.
        return found->purchaseDate.isValid() ? budget::formatDate(found->purchaseDate, session_.dateFormat) : QString();
    case 2:
        return found->amount.toDisplayText(session_.decimalSeparator);
    case 3:
        return found->mode;
    case 4:
        return found->description.value_or(QString());
    case 5:
        return found->store.value_or(QString());
    case 6:
        return found->city.value_or(QString());
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(resultColumns().size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(resultColumns()[std::size_t(section)].caption);
}

} // namespace search

#pragma once

#include "transfers/BankMatching.h"

#include <QAbstractTableModel>
#include <QChar>
#include <QList>
#include <QString>

namespace transfers {

// The preview grid of a bank-statement import: one row per statement line,
// with what the import will do and the fields the person may change.
class BankImportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Ticked, Date, Amount, Payee, Class, Recorded, Category, Store, Description, Memo, ColumnCount };

    BankImportModel(QList<ClassifiedLine> lines, QString dateFormat, QChar decimalSeparator, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The text of a line's class, as the grid shows it.
    static QString classText(LineClass lineClass);

    // The ticked rows, as the person left them.
    QList<ImportRow> tickedRows() const;
    int tickedCount() const;
    // The lines of that class left unticked.
    int untickedOf(LineClass lineClass) const;
    const ClassifiedLine& line(int row) const { return rows_[row].line; }

private:
    struct Row {
        ClassifiedLine line;
        bool ticked = false;
        bool categoryChosen = false; // the person changed the proposal
        QString category, store, description;
    };
    QList<Row> rows_;
    QString dateFormat_;
    QChar decimalSeparator_;
};

} // namespace transfers

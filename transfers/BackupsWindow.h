#pragma once

#include "platform/Workspace.h"
#include "transfers/Backups.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace transfers {

class BackupKeeper;

// The backups of the open budget, the newest first: when each was taken,
// why, its size, its expenses and income rows and their totals.
class BackupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Taken, Reason, Size, Expenses, ExpenseTotal, Incomes, IncomeTotal, ColumnCount };

    BackupListModel(QChar decimalSeparator, QObject* parent);
    void setBackups(std::vector<BackupEntry> backups);
    const std::vector<BackupEntry>& backups() const { return backups_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QChar decimalSeparator_;
    std::vector<BackupEntry> backups_;
};

// The Backups window: the health of the backups, their folder (which the
// person may change), the list of backups, and the commands to back up
// now, restore the chosen backup or delete it.
class BackupsWindow : public QWidget, public platform::WorkingWindow {
    Q_OBJECT
public:
    BackupsWindow(BackupKeeper& keeper, platform::Workspace& workspace, QChar decimalSeparator);

    void activated() override { reload(); }

    // The commands of its buttons.
    void useFolder();
    void useDefaultFolder();
    void backUpNow();
    void restoreChosen();
    void deleteChosen();

protected:
    // Esc closes the window, as its Close button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    const BackupEntry* chosen() const;

    BackupKeeper& keeper_;
    platform::Workspace& workspace_;
    BackupListModel* model_ = nullptr;
    QLabel* health_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox* removableCopy_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace transfers

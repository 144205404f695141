#pragma once

#include "transfers/BankMatching.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace transfers {

class BankImportModel;

// What the preview starts with.
struct BankPreview {
    QString fileName;
    QList<ClassifiedLine> lines;
    QStringList categories;
    QStringList modes;
    QString mode;             // the account's remembered payment mode
    bool offersPreset = false; // a CSV file: its columns may be saved as a preset
    QString presetName;       // the preset the file was read with
    QString dateFormat;
    QChar decimalSeparator = QLatin1Char('.');
    // CSV files: the header's cells, the columns read, and how to read the
    // file again with other columns (nothing when it then does not read).
    QStringList header;
    CsvColumns columns;
    std::function<std::optional<QList<ClassifiedLine>>(const CsvColumns&)> reread;
};

// The preview of a bank-statement import: every line with what the import
// will do, the category, store and description of each expense, the
// payment mode of the import. Import accepts once every ticked expense has
// a category and the mode is chosen; Cancel writes nothing.
class BankImportWindow : public QDialog {
    Q_OBJECT
public:
    BankImportWindow(const BankPreview& preview, QWidget* parent = nullptr);

    ImportChoices choices() const;
    // The name to save the CSV columns under; empty for none.
    QString presetToSave() const;
    BankImportModel& model() const { return *model_; }
    // The columns the lines were last read with (CSV files).
    CsvColumns columns() const { return columns_; }

private:
    void confirm();
    void showSummary();
    void showLines(const QList<ClassifiedLine>& lines);
    void readWithChosenColumns();

    BankPreview preview_;
    CsvColumns columns_;
    QList<QComboBox*> columnBoxes_;
    BankImportModel* model_ = nullptr;
    QTableView* grid_;
    QComboBox* mode_;
    QLineEdit* preset_ = nullptr;
    QLabel* summary_;
};

} // namespace transfers

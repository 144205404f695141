#pragma once

#include "transfers/BankMatching.h"

#include <QDialog>
#include <QStringList>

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

private:
    void confirm();
    void showSummary();

    BankImportModel* model_;
    QTableView* grid_;
    QComboBox* mode_;
    QLineEdit* preset_ = nullptr;
    QLabel* summary_;
};

} // namespace transfers

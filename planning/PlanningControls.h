#pragma once

// Controls of the planning windows that Qt does not offer as they are.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>

class QLabel;
class QMimeData;
class QTableView;

namespace planning {

// A message box of the planning frame: at most `maxLength` characters are
// typed or pasted into it (the part of an insertion that does not fit is
// dropped, as in a line edit), and Enter never starts a new line: it moves
// the focus to the next control, as Tab does. Text the program puts in is
// kept whole.
class MessageEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MessageEdit(int maxLength, QWidget* parent = nullptr);
    int maxLength() const { return maxLength_; }
    // Shows `text` whole, whatever its length.
    void setMessage(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may still come in place of the selection.
    int room() const;

    int maxLength_;
};

// The totals line under a grid: a caption ending where column `first` starts,
// and one total label under each of the columns `first` and `first + 1`,
// kept in place as the columns move or change width. The columns are widened
// when a total needs more room than they give.
class ColumnTotals final : public QWidget {
    Q_OBJECT
public:
    ColumnTotals(QTableView& grid, QLabel* caption, QLabel* firstTotal, QLabel* secondTotal, int first,
                 QWidget* parent = nullptr);

    void setTotals(const QString& first, const QString& second);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QTableView& grid_;
    QLabel* caption_;
    QLabel* totals_[2];
    int first_;
};

} // namespace planning

#pragma once

#include "budget/Sqlite.h"
#include "expenses/PlanningCheck.h"

#include <QDialog>

class QWidget;

namespace expenses {

// The modal window that shows a category's planning message after a save.
// It beeps once when created.
class Message : public QDialog {
    Q_OBJECT
public:
    explicit Message(const PlanningMessage& shown, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

// Compares the category's spending of the current month with its planning and
// shows the matching message, its amounts written with `separator`. Failures
// are shown and end the check quietly.
void CheckPlanning(const budget::Database& db, const QString& category, QChar separator, QWidget* parent);

} // namespace expenses

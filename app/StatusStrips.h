#pragma once

#include "platform/Workspace.h"

class QFrame;
class QLabel;
class QString;
class QWidget;

namespace app {

// The two strips under the working windows: Status1 holds one line (Label1:
// the totals or a reminder), Status2 the five boxes of the search statistics
// (Label2 to Label6). Both start hidden.
class StatusStrips {
public:
    explicit StatusStrips(QWidget* parent);

    QFrame* Status1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Status2 = nullptr;
    // Beside Label1: what is wrong with the backups, hidden when nothing is.
    QLabel* BackupHealth = nullptr;

    // Shows `text` in Status1.
    void showLine(const QString& text);
    // Writes the five statistics into Label2 to Label6 and shows Status2.
    void showStatistics(const platform::StatisticsTexts& texts);
    // Shows the totals line in Status1 and hides the statistics.
    void showTotals(const QString& text);
    // Shows the backups' warning beside the line, or hides it when empty.
    void showBackupHealth(const QString& warning);
};

} // namespace app

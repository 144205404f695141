#pragma once

#include "charts/ChartData.h"
#include "charts/ChartTables.h"
#include "platform/Workspace.h"

#include <QWidget>

#include <array>

class QComboBox;
class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace platform {
class ChartView;
struct Session;
}

namespace charts {

// The charts window: three views by tabs, each a chart drawn by the program
// and, below it, a table of the exact amounts drawn, which the keyboard and
// screen readers reach. A click on a bar (or Enter on its row) lists its
// expenses in the results window, as the follow-up's drill-down does. The
// window follows the budget's change notices: a change of what it shows
// redraws the shown view at once, a hidden window when it is shown again.
//
// Its sources: Charts.cpp (filling, drill-down, pictures, notices),
// ChartsLayout.cpp (the controls), ChartData.cpp (the statements),
// ChartTables.cpp (what the chart and its table show).
class Charts : public QWidget, public platform::WorkingWindow {
    Q_OBJECT
public:
    enum Page { Spending = 0, Monthly = 1, Cash = 2 };

    Charts(platform::Workspace& workspace, platform::Session& session, QWidget* parent = nullptr);
    ~Charts() override;

    // Reads the budget again for every view.
    void refresh();
    // Lists the expenses behind group `group` of the view `page`.
    void drillDown(int page, int group);
    // "Save as PNG…" and "Copy" for the shown view's chart.
    void savePicture();
    void copyPicture();

    int currentPage() const;
    platform::ChartView* chart(int page) const { return pages_[std::size_t(page)].chart; }
    QTableView* table(int page) const { return pages_[std::size_t(page)].table; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageControls {
        platform::ChartView* chart = nullptr;
        QTableView* table = nullptr;
        QStandardItemModel* model = nullptr;
    };
    class DateClient;

    void buildControls();
    QWidget* buildSpendingPage();
    QWidget* buildMonthlyPage();
    QWidget* buildCashPage();
    void buildPage(QWidget* page, int index, const QString& name, const QString& title);
    void fillChoices();
    void fillPage(int page);
    void show(int page, const ViewContent& view);
    void periodChosen();
    std::vector<budget::MonthYear> chosenMonths(QComboBox* box) const;
    std::optional<QString> chosenCategory() const;

    platform::Workspace& workspace_;
    platform::Session& session_;
    bool stale_ = false;

    QTabWidget* tabs_ = nullptr;
    std::array<PageControls, 3> pages_{};
    QComboBox* period_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* fromCalendar_ = nullptr;
    QPushButton* toCalendar_ = nullptr;
    QComboBox* monthlyMonths_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* cashMonths_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* copy_ = nullptr;
    DateClient* fromClient_ = nullptr; // owned by its field
    DateClient* toClient_ = nullptr;

    // What each view's rows open: the spending bars' categories and range,
    // the months of the other two.
    std::vector<CategoryBar> bars_;
    DateRange range_;
    std::vector<budget::MonthYear> monthlyShown_;
    std::optional<QString> monthlyCategory_;
    std::vector<budget::MonthYear> cashShown_;
};

} // namespace charts

#pragma once

#include "platform/Services.h"

#include <QPointer>
#include <QTextBrowser>

class QWidget;

namespace app {

// Context number of the help summary, the topic the program asks for.
inline constexpr int HelpSummaryTopic = 10;

// Shows the program's own help document (a resource of the program) in a
// browser window owned by the main window.
class HelpBrowser final : public platform::HelpViewer {
public:
    explicit HelpBrowser(QWidget* owner);
    ~HelpBrowser() override;

    void showTopic(int contextNumber) override;
    void close() override;

    // The help window while it exists, else nullptr.
    QTextBrowser* window() const { return window_; }

private:
    QWidget* owner_;
    QPointer<QTextBrowser> window_;
};

} // namespace app

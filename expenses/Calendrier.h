#pragma once

#include "platform/Workspace.h"

#include <QWidget>

namespace expenses {

// The calendar pop-up serving the date field of another window.
class Calendrier : public QWidget {
    Q_OBJECT
public:
    explicit Calendrier(platform::Workspace& workspace, QWidget* parent = nullptr);

private:
    platform::Workspace& workspace_;
};

} // namespace expenses

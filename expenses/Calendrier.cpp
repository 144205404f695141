#include "expenses/Calendrier.h"

namespace expenses {

Calendrier::Calendrier(platform::Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("Calendrier"));
}

} // namespace expenses

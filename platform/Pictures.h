#pragma once

#include <QIcon>

namespace platform {

// The small pictures of the working windows' buttons, drawn at any scale.
enum class Picture { Add, Erase, Calendar, Save, Calculator, Search, Refresh };

QIcon picture(Picture picture);

} // namespace platform

#pragma once

#include <QIcon>

namespace expenses {

// The small pictures of the entry window's buttons, drawn at any scale.
enum class EntryPicture { Add, Erase, Calendar, Save, Calculator };

QIcon entryPicture(EntryPicture picture);

} // namespace expenses

#pragma once

#include <QIcon>

class QPushButton;
class QString;
class QWidget;

namespace platform {

// The small pictures of the working windows' buttons, drawn at any scale.
enum class Picture { Add, Erase, Calendar, Save, Calculator, Search, Refresh };

QIcon picture(Picture picture);

// A button showing a picture and no caption, of the size its picture needs:
// the tooltip is its only text, and its name for assistive tools.
QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& tip, Picture picture);

} // namespace platform

// The texts of the main dialog's help and information panels.
#pragma once

#include <QString>

namespace ui {

QString HelpText();         // 14 lines
QString InformationText();  // 9 lines

}  // namespace ui

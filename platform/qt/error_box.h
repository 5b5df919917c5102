// The error box's texts: the reported message, and the cause behind it.
#pragma once

#include <exception>

class QMessageBox;

namespace platform {

// Puts the reported message into `box` and, where the error has a detail (Exception::Detail),
// that cause under it as the box's informative text.
void FillErrorBox(QMessageBox& box, const std::exception& error);

}  // namespace platform

// The application title: the error box's caption and the name the desktop shows for kestor.
#pragma once

namespace platform {

// UTF-8. Kept apart from Qt's application display name, which Qt would append to every window
// title on X11 and so spoil the windows' own captions.
inline constexpr const char* kApplicationTitle = "Программа распечатки для \"Тервина\"";

}  // namespace platform

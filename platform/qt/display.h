// Whether a display is there, and the Qt platform chosen when there is none.
#pragma once

namespace platform {

// True when DISPLAY or WAYLAND_DISPLAY names a display.
bool HasDisplay();

// Without a display, or with one that cannot be opened, batch printing runs on Qt's offscreen
// platform; call before QApplication.
void ChooseQtPlatform();

// True when a QApplication runs on a platform where a person can see its windows.
bool CanShowWindows();

}  // namespace platform

// Display detection for batch runs started by a DOS emulator or a server without a screen.
#include "platform/qt/display.h"

#include <QApplication>
#include <cstdlib>

namespace platform {

namespace {
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
}  // namespace

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

void ChooseQtPlatform() {
  if (!HasDisplay()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return;
  }
  // A display that cannot be reached (an X server gone, a stale DISPLAY in a DOS emulator's
  // environment) must not stop a batch print: Qt falls back along the list to offscreen.
  const char* fallbacks = IsSet("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen";
  setenv("QT_QPA_PLATFORM", fallbacks, 0);
}

bool CanShowWindows() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QString name = QGuiApplication::platformName();
  return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

}  // namespace platform

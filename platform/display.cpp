// Display detection for batch runs started by a DOS emulator or a server without a screen.
#include "platform/display.h"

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
  if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool CanShowWindows() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QString name = QGuiApplication::platformName();
  return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

}  // namespace platform

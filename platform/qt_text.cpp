// Decoding Windows-1251 bytes straight into a QString.
#include "platform/qt_text.h"

#include "platform/win1251.h"

namespace platform {

QString Win1251ToQString(std::string_view win1251) {
  QString text(static_cast<qsizetype>(win1251.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : win1251) *out++ = QChar(Win1251ToUnicode(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace platform

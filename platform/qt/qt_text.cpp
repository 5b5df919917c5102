// Decoding Windows-1251 bytes straight into a QString.
#include "platform/qt/qt_text.h"

#include "platform/win1251.h"

namespace platform {

QString Win1251ToQString(std::string_view win1251) {
  QString text(static_cast<qsizetype>(win1251.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : win1251) *out++ = QChar(Win1251ToUnicode(static_cast<unsigned char>(c)));
  return text;
}

QString Win1251ToQStringLf(std::string_view win1251) {
  QString text(static_cast<qsizetype>(win1251.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (std::size_t i = 0; i < win1251.size(); ++i) {
    const auto byte = static_cast<unsigned char>(win1251[i]);
    if (byte == '\r' && i + 1 < win1251.size() && win1251[i + 1] == '\n') continue;
    *out++ = QChar(Win1251ToUnicode(byte));
  }
  text.truncate(out - text.constData());
  return text;
}

}  // namespace platform

// Building a QFont from a font of the settings.
#include "platform/qt/qt_font.h"

#include <string_view>
#include <utility>

#include "platform/qt/qt_text.h"

namespace platform {
namespace {

std::string_view FaceAsRead(const TextFont& font, FontReading reading) {
  const std::string_view face = font.face;
  return reading == FontReading::kDrawn ? face.substr(0, kMaxFaceLength) : face;
}

// All but the face.
QFont WithSizeAndStyle(QFont qtFont, const TextFont& font, FontReading reading) {
  if (reading == FontReading::kDrawn) {
    qtFont.setStyleHint(QFont::TypeWriter);
    qtFont.setPointSize(font.DrawnPointSize());
  } else if (font.points > 0) {
    qtFont.setPointSize(font.points);
  }
  qtFont.setBold(font.Has(fsBold));
  qtFont.setItalic(font.Has(fsItalic));
  qtFont.setUnderline(font.Has(fsUnderline));
  qtFont.setStrikeOut(font.Has(fsStrikeOut));
  return qtFont;
}

}  // namespace

QFont ToQFont(const TextFont& font, FontReading reading) {
  return WithSizeAndStyle(QFont(Win1251ToQString(FaceAsRead(font, reading))), font, reading);
}

QFont ToQFont(const TextFont& font, FontReading reading, QFont base) {
  const std::string_view face = FaceAsRead(font, reading);
  if (!face.empty()) base.setFamily(Win1251ToQString(face));
  return WithSizeAndStyle(std::move(base), font, reading);
}

}  // namespace platform

// Mapping between the settings record's font fields and Qt fonts.
#include "ui/font_choice.h"

#include <cmath>

#include "platform/qt/qt_font.h"
#include "platform/win1251.h"
#include "settings/settings.h"

namespace ui {

// kStored asks for the fields as the record holds them, where the preview asks for kDrawn, the
// font as the printer draws it.
QFont FontFromSettings(const TSettingsRec& settings) {
  return platform::ToQFont(settings.Font(), platform::FontReading::kStored);
}

std::optional<std::uint8_t> CharsetOfWritingSystem(QFontDatabase::WritingSystem system) {
  switch (system) {
    case QFontDatabase::Latin:
      return 0;  // ANSI_CHARSET
    case QFontDatabase::Symbol:
      return 2;  // SYMBOL_CHARSET
    case QFontDatabase::Japanese:
      return 128;  // SHIFTJIS_CHARSET
    case QFontDatabase::Korean:
      return 129;  // HANGUL_CHARSET
    case QFontDatabase::SimplifiedChinese:
      return 134;  // GB2312_CHARSET
    case QFontDatabase::TraditionalChinese:
      return 136;  // CHINESEBIG5_CHARSET
    case QFontDatabase::Greek:
      return 161;  // GREEK_CHARSET
    case QFontDatabase::Vietnamese:
      return 163;  // VIETNAMESE_CHARSET
    case QFontDatabase::Hebrew:
      return 177;  // HEBREW_CHARSET
    case QFontDatabase::Arabic:
      return 178;  // ARABIC_CHARSET
    case QFontDatabase::Cyrillic:
      return 204;  // RUSSIAN_CHARSET
    case QFontDatabase::Thai:
      return 222;  // THAI_CHARSET
    // A writing system with no case here gives no value, and StoreChosenFont then leaves the
    // stored character set as it was.
    default:
      return std::nullopt;  // "Any" and scripts Windows has no character set for
  }
}

void StoreChosenFont(const QFont& chosen, bool faceChanged,
                     std::optional<QFontDatabase::WritingSystem> pickedSystem,
                     TSettingsRec& settings) {
  if (faceChanged) {
    // Only a changed face is written, as Windows-1251 bytes, the form the record keeps names in.
    settings.SetFontName(platform::Utf8ToWin1251(chosen.family().toStdString()));
  }
  // When pointSize() is not positive, the fractional size is rounded instead, halves away from
  // zero.
  const int points = chosen.pointSize() > 0 ? chosen.pointSize()
                                            : static_cast<int>(std::lround(chosen.pointSizeF()));
  settings.SetFontSize(points);
  // Built from zero, so a style the user cleared in the dialog is cleared in the record too.
  std::uint8_t style = 0;
  // Strictly above Normal: a medium weight counts as bold, a normal one does not.
  if (chosen.weight() > QFont::Normal) style |= fsBold;
  if (chosen.italic()) style |= fsItalic;
  if (chosen.underline()) style |= fsUnderline;
  if (chosen.strikeOut()) style |= fsStrikeOut;
  settings.SetFontStyle(style);
  if (pickedSystem) {
    if (const auto charset = CharsetOfWritingSystem(*pickedSystem)) {
      settings.SetFontCharset(*charset);
    }
  }
}

}  // namespace ui

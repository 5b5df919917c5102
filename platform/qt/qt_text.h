// Windows-1251 bytes as Qt text, through the one decoding table of the platform's edge, and the
// style bits of a font as Qt's.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <string_view>

namespace platform {

QString Win1251ToQString(std::string_view win1251);

// The same decoding for text shown or handed to Linux programs: a CR directly before an LF is
// dropped, so lines end with LF alone.
QString Win1251ToQStringLf(std::string_view win1251);

// Bold, italic, underline and strike-out from the style bits the settings and the printer keep
// (bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out).
void SetFontStyle(QFont& font, std::uint8_t style);

}  // namespace platform

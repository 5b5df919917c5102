// Windows-1251 bytes as Qt text, through the one decoding table of the platform's edge.
#pragma once

#include <QString>
#include <string_view>

namespace platform {

QString Win1251ToQString(std::string_view win1251);

// The same decoding for text shown or handed to Linux programs: a CR directly before an LF is
// dropped, so lines end with LF alone.
QString Win1251ToQStringLf(std::string_view win1251);

}  // namespace platform

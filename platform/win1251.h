// Windows-1251 at the platform's edge: one decoding table for bytes 0x80-0xFF, and UTF-8 both ways.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The Unicode character of a Windows-1251 byte; 0x98, undefined there, gives U+FFFD.
char16_t Win1251ToUnicode(unsigned char byte);

std::string Win1251ToUtf8(std::string_view text);
// Characters without a Windows-1251 byte become '?'.
std::string Utf8ToWin1251(std::string_view text);

}  // namespace platform

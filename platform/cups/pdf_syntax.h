// Numbers and hex digits as PDF syntax writes them, shared by the text PDF writer's files.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace platform::pdf {

inline void AppendInt(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Four decimals at most, without trailing zeros. PDF wants a full stop before the decimals
// whatever the program's locale: printf's "%f" writes "0,12" under a decimal-comma locale, and a
// reader takes that for two numbers.
inline void AppendReal(std::string& out, double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  while (text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  out += text;
}

inline void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace platform::pdf

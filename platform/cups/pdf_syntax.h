// Numbers and hex digits as PDF syntax writes them, shared by the text PDF writer's files.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform::pdf {

inline void AppendInt(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Four decimals at most, without trailing zeros.
inline void AppendReal(std::string& out, double value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string_view text(buffer, static_cast<std::size_t>(n));
  while (text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  out += text;
}

inline void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace platform::pdf

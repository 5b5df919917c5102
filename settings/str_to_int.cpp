// StrToInt: decimal digits only, within the signed 32-bit range.
#include "settings/str_to_int.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/exceptions.h"

std::int32_t StrToInt(std::string_view digits, std::string_view shown) {
  std::int32_t value = 0;
  const char* const first = digits.data();
  const char* const last = first + digits.size();
  const auto [end, error] = std::from_chars(first, last, value);
  const bool allDigits =
      !digits.empty() && std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
  if (!allDigits || error != std::errc{} || end != last) {
    throw EConvertError("'" + std::string(shown) + "' is not a valid integer value");
  }
  return value;
}

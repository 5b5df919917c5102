// Reading a whole decimal number as the settings and the command line need it.
#pragma once

#include <cstdint>
#include <string_view>

// The text read as a signed 32-bit decimal number made only of the digits 0 to 9. Raises
// EConvertError ("'TEXT' is not a valid integer value") for anything else or a value that does
// not fit; `shown` is the text the message names.
std::int32_t StrToInt(std::string_view digits, std::string_view shown);
inline std::int32_t StrToInt(std::string_view digits) { return StrToInt(digits, digits); }

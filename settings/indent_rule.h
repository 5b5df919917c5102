// What leaving the indent field does with its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The field's text as typed, in UTF-8. A text that starts with a digit is stored whole as the
// new indent (07 gives 7 and stays 07 in the field); anything else puts the current indent back
// in the field. Raises EConvertError naming the text when a digit is followed by anything but
// digits, with the indent and the field left as they are.
struct IndentExit {
  bool reset = false;       // show `resetText` in the field instead of what was typed
  std::string resetText;    // the current indent in decimal
  std::int32_t indent = 0;  // the indent from now on
};
IndentExit LeaveIndentField(std::string_view text, std::int32_t current);

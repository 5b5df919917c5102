// The indent field's exit rule: only the first character decides between storing and resetting.
#include "settings/indent_rule.h"

#include "settings/str_to_int.h"

IndentExit LeaveIndentField(std::string_view text, std::int32_t current) {
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return {.reset = true, .resetText = std::to_string(current), .indent = current};
  }
  return {.reset = false, .resetText = {}, .indent = StrToInt(text)};
}

// A table row's name as a test name: its words run together, each starting upper case.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace kestor::test {

// "empty line inside" -> "EmptyLineInside"; anything but ASCII letters and digits separates words.
inline std::string RowName(std::string_view words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    const auto byte = static_cast<unsigned char>(c);
    if (!std::isalnum(byte) || byte > 0x7F) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
    wordStart = false;
  }
  return name;
}

// The test names of a table whose rows carry their words in `name`:
// INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::ValuesIn(kRows), kestor::test::ByRowName{}).
struct ByRowName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return RowName(info.param.name);
  }
};

}  // namespace kestor::test

// A KESTOR.SES file's 104 bytes written by hand, as the e2e tests hand it to the programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestor::test {

struct SettingsFields {
  std::string face = "Courier New";
  std::int32_t size = 10;
  std::uint8_t style = 0;
  bool landscape = false;
  std::int32_t indent = 0;
};

// Built from the file's layout, not from the program's record, so that a change in the record's
// layout is seen by the tests.
inline std::string SettingsFileBytes(const SettingsFields& fields) {
  std::string rec(104, '\0');
  rec[0] = static_cast<char>(fields.face.size());
  rec.replace(1, fields.face.size(), fields.face);
  auto put = [&rec](std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) rec[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(44, fields.size);
  rec[48] = static_cast<char>(fields.style);
  put(52, 204);  // Cyrillic character set
  rec[56] = fields.landscape ? 1 : 0;
  put(60, fields.indent);
  return rec;
}

}  // namespace kestor::test

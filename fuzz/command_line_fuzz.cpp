// Fuzz target: the command-line words, the size and orientation words and the start-up decision.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/exceptions.h"
#include "settings/command_line.h"
#include "settings/settings.h"
#include "settings/str_to_int.h"
#include "startup/startup.h"
#include "temp_dir.h"

namespace {

bool IsDigits(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word)
    if (c < '0' || c > '9') return false;
  return true;
}

// The decimal value of a word of digits, or nothing when it does not fit in 32 signed bits.
std::optional<std::int32_t> DecimalValue(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// The README's rule: a size word is taken as a size only when it is a single 9, starts with 1
// to 8, or starts with 0 and has more characters.
bool IsSizeWord(std::string_view word) {
  if (word.empty()) return false;
  const char first = word.front();
  return word == "9" || (first >= '1' && first <= '8') || (first == '0' && word.size() > 1);
}

std::string Upper(std::string_view word) {
  std::string upper(word);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

void CheckStrToInt(std::string_view word) {
  const std::optional<std::int32_t> value =
      IsDigits(word) ? DecimalValue(word) : std::optional<std::int32_t>();
  try {
    const std::int32_t got = StrToInt(word, "shown");
    FUZZ_CHECK(value && got == *value);
  } catch (const EConvertError& e) {
    FUZZ_CHECK(!value);
    FUZZ_CHECK(std::string_view(e.what()) == "'shown' is not a valid integer value");
  }
}

// A record whose every byte is known, so that any byte a word should not touch can be checked.
TSettingsRec Patterned(std::uint8_t pattern) {
  TSettingsRec rec;
  for (std::size_t i = 0; i < TSettingsRec::kSize; ++i)
    rec.Bytes()[i] = static_cast<std::uint8_t>(pattern + 37 * i);
  return rec;
}

void CheckSizeWord(const std::string& word, std::uint8_t pattern, const std::string& existingFile) {
  const TSettingsRec before = Patterned(pattern);
  TSettingsRec rec = before;
  bool batchMode = true;
  const std::string upper = Upper(word);
  const bool menu = upper == "MENU";
  const std::optional<std::int32_t> value =
      IsDigits(word) ? DecimalValue(word) : std::optional<std::int32_t>();
  try {
    ApplySizeWord(word, rec, batchMode);
    FUZZ_CHECK(!IsSizeWord(word) || value);
    TSettingsRec expected = before;
    if (IsSizeWord(word)) expected.SetFontSize(*value);
    FUZZ_CHECK(rec == expected);
    FUZZ_CHECK(batchMode == !menu);
  } catch (const EConvertError& e) {
    FUZZ_CHECK(IsSizeWord(word) && !value);
    FUZZ_CHECK(std::string_view(e.what()) == "'" + upper + "' is not a valid integer value");
    FUZZ_CHECK(rec == before);
    FUZZ_CHECK(batchMode);
  }
  // The start-up decision agrees with the size word on MENU, and needs an existing file.
  FUZZ_CHECK(TakesFileOver({existingFile, word, ""}) == !menu);
  FUZZ_CHECK(!TakesFileOver({existingFile + "-missing", word, ""}));
}

void CheckOrientationWord(const std::string& word, std::uint8_t pattern) {
  for (const bool landscape : {false, true}) {
    TSettingsRec expected = Patterned(pattern);
    expected.SetLandscape(landscape);
    TSettingsRec rec = expected;
    ApplyOrientationWord(word, rec);
    if (word == "L" || word == "l") expected.SetLandscape(true);
    if (word == "P" || word == "p") expected.SetLandscape(false);
    FUZZ_CHECK(rec == expected);
  }
}

// A number written as a size word, with leading zeros, comes back as the font size whenever the
// word is a size word.
void CheckRoundTrip(std::int32_t number, std::size_t zeros, std::uint8_t pattern) {
  const std::string word = std::string(zeros, '0') + std::to_string(number);
  TSettingsRec rec = Patterned(pattern);
  bool batchMode = true;
  if (number < 0) {
    try {
      StrToInt(word);
      FUZZ_CHECK(false);
    } catch (const EConvertError&) {
    }
    return;
  }
  FUZZ_CHECK(StrToInt(word) == number);
  ApplySizeWord(word, rec, batchMode);
  if (IsSizeWord(word)) FUZZ_CHECK(rec.FontSize() == number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempDir dir;
  static const std::string existingFile = dir.Write("REPORT.TXT", "A\r\n");

  FuzzInput input(data, size);
  const std::uint8_t pattern = input.Byte();
  const auto number = static_cast<std::int32_t>(input.DoubleWord());
  const std::size_t zeros = input.Byte() % 4;

  // The rest is the argument vector after the program's name, NUL between words, so that empty
  // words and any number of words occur.
  std::vector<std::string> words;
  const std::string_view rest = input.Rest();
  std::size_t start = 0;
  for (std::size_t nul; (nul = rest.find('\0', start)) != std::string_view::npos; start = nul + 1)
    words.emplace_back(rest.substr(start, nul - start));
  words.emplace_back(rest.substr(start));
  std::vector<const char*> args;
  for (const std::string& word : words) args.push_back(word.c_str());

  const CommandLine line = ParseCommandLine(args);
  std::vector<std::string> nonEmpty;
  for (const std::string& word : words)
    if (!word.empty() && nonEmpty.size() < 3) nonEmpty.push_back(word);
  nonEmpty.resize(3);
  FUZZ_CHECK(line.fileName == nonEmpty[0]);
  FUZZ_CHECK(line.sizeWord == nonEmpty[1]);
  FUZZ_CHECK(line.orientation == nonEmpty[2]);

  // The word rules on the first few words: more only slow the fuzzer down.
  words.resize(std::min<std::size_t>(words.size(), 4));
  for (const std::string& word : words) {
    FUZZ_CHECK(UpperCaseAscii(word) == Upper(word));
    CheckStrToInt(word);
    CheckSizeWord(word, pattern, existingFile);
    CheckOrientationWord(word, pattern);
  }
  CheckRoundTrip(number, zeros, pattern);
  return 0;
}

// Tests of the command line's words and of the size and orientation words' rules.
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "support/throws_message.h"

namespace {

constexpr std::int32_t kLoadedSize = 7;

struct SizeCase {
  std::string word;
  std::int32_t expectedSize;
  bool expectedBatch;
  std::optional<std::string> error;  // the conversion message, when one is raised
};

std::string NotInteger(const std::string& upper) {
  return "'" + upper + "' is not a valid integer value";
}

TEST(ApplySizeWordTest, FollowsTheSizeWordTable) {
  const SizeCase cases[] = {
      {"", kLoadedSize, true, {}},
      {".", kLoadedSize, true, {}},
      {"MENU", kLoadedSize, false, {}},
      {"menu", kLoadedSize, false, {}},
      {"Menu", kLoadedSize, false, {}},
      {"MENUX", kLoadedSize, true, {}},
      {"0", kLoadedSize, true, {}},
      {"00", 0, true, {}},
      {"05", 5, true, {}},
      {"1", 1, true, {}},
      {"8", 8, true, {}},
      {"9", 9, true, {}},
      {"12", 12, true, {}},
      {"89", 89, true, {}},
      {"90", kLoadedSize, true, {}},
      {"99", kLoadedSize, true, {}},
      {"+5", kLoadedSize, true, {}},
      {"-5", kLoadedSize, true, {}},
      {"A", kLoadedSize, true, {}},
      {"L", kLoadedSize, true, {}},
      {"\xD0\x9C", kLoadedSize, true, {}},  // a non-ASCII first byte sorts above "9"
      {"2147483647", 2147483647, true, {}},
      {"00000000002147483647", 2147483647, true, {}},
      {"1X", kLoadedSize, true, NotInteger("1X")},
      {"1x", kLoadedSize, true, NotInteger("1X")},
      {"1.5", kLoadedSize, true, NotInteger("1.5")},
      {"0 ", kLoadedSize, true, NotInteger("0 ")},
      {"0x10", kLoadedSize, true, NotInteger("0X10")},
      {"2147483648", kLoadedSize, true, NotInteger("2147483648")},
      {"88888888888", kLoadedSize, true, NotInteger("88888888888")},
      {"99999999999", kLoadedSize, true, {}},  // sorts above "9", so never read as a number
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE("word \"" + c.word + "\"");
    TSettingsRec rec;
    rec.SetFontSize(kLoadedSize);
    bool batchMode = true;
    if (c.error) {
      EXPECT_THROW_MSG(ApplySizeWord(c.word, rec, batchMode), EConvertError, *c.error);
    } else {
      EXPECT_NO_THROW(ApplySizeWord(c.word, rec, batchMode));
    }
    EXPECT_EQ(rec.FontSize(), c.expectedSize);
    EXPECT_EQ(batchMode, c.expectedBatch);
  }
}

TEST(ApplySizeWordTest, ChangesOnlyTheSize) {
  TSettingsRec rec;
  rec.Bytes().fill(0x33);
  bool batchMode = true;
  ApplySizeWord("12", rec, batchMode);
  TSettingsRec expected;
  expected.Bytes().fill(0x33);
  expected.SetFontSize(12);
  EXPECT_EQ(rec, expected);
}

TEST(ApplyOrientationWordTest, OnlyLAndPChangeTheOrientation) {
  struct Case {
    std::string word;
    bool fromPortrait;
    bool fromLandscape;
  };
  const Case cases[] = {
      {"L", true, true},   {"l", true, true},          {"P", false, false},
      {"p", false, false}, {"LANDSCAPE", false, true}, {"PORTRAIT", false, true},
      {"", false, true},   {" L", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("word \"" + c.word + "\"");
    TSettingsRec rec;
    rec.SetLandscape(false);
    ApplyOrientationWord(c.word, rec);
    EXPECT_EQ(rec.Landscape(), c.fromPortrait);
    rec.SetLandscape(true);
    ApplyOrientationWord(c.word, rec);
    EXPECT_EQ(rec.Landscape(), c.fromLandscape);
  }
}

TEST(UpperCaseAsciiTest, ChangesOnlyLatinLowerCase) {
  EXPECT_EQ(UpperCaseAscii("menu-az{`\xE0\xFF"), "MENU-AZ{`\xE0\xFF");
}

TEST(ParseCommandLineTest, TakesUpToThreeNonEmptyWords) {
  struct Case {
    std::vector<const char*> args;
    CommandLine expected;
  };
  const Case cases[] = {
      {{}, {"", "", ""}},
      {{"REPORT.TXT"}, {"REPORT.TXT", "", ""}},
      {{"REPORT.TXT", "12", "L"}, {"REPORT.TXT", "12", "L"}},
      {{"REPORT.TXT", "12", "L", "X"}, {"REPORT.TXT", "12", "L"}},
      {{"", "REPORT.TXT", "", "12", "", "L"}, {"REPORT.TXT", "12", "L"}},
      {{"MY REPORT.TXT", "10"}, {"MY REPORT.TXT", "10", ""}},
  };
  for (const Case& c : cases) {
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.fileName, c.expected.fileName);
    EXPECT_EQ(got.sizeWord, c.expected.sizeWord);
    EXPECT_EQ(got.orientation, c.expected.orientation);
  }
}

}  // namespace

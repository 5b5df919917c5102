// Tests of the command line's words and of the size and orientation words' rules.
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "support/row_name.h"
#include "support/throws_message.h"

namespace {

constexpr std::int32_t kLoadedSize = 7;

struct SizeWordRow {
  const char* name;
  std::string word;
  std::int32_t expectedSize;
  bool expectedBatch;
  std::optional<std::string> error;  // the conversion message, when one is raised
};
// Shown by its name in test listings.
void PrintTo(const SizeWordRow& row, std::ostream* os) { *os << row.name; }

std::string NotInteger(const std::string& upper) {
  return "'" + upper + "' is not a valid integer value";
}

const SizeWordRow kSizeWords[] = {
    {"empty", "", kLoadedSize, true, {}},
    {"dot", ".", kLoadedSize, true, {}},
    {"MENU", "MENU", kLoadedSize, false, {}},
    {"menu in lower case", "menu", kLoadedSize, false, {}},
    {"Menu in mixed case", "Menu", kLoadedSize, false, {}},
    {"MENUX", "MENUX", kLoadedSize, true, {}},
    {"zero", "0", kLoadedSize, true, {}},
    {"two zeros", "00", 0, true, {}},
    {"leading zero", "05", 5, true, {}},
    {"one", "1", 1, true, {}},
    {"eight", "8", 8, true, {}},
    {"nine", "9", 9, true, {}},
    {"twelve", "12", 12, true, {}},
    {"eighty nine", "89", 89, true, {}},
    {"ninety", "90", kLoadedSize, true, {}},
    {"ninety nine", "99", kLoadedSize, true, {}},
    {"plus sign", "+5", kLoadedSize, true, {}},
    {"minus sign", "-5", kLoadedSize, true, {}},
    {"letter A", "A", kLoadedSize, true, {}},
    {"letter L", "L", kLoadedSize, true, {}},
    // A non-ASCII first byte sorts above "9".
    {"Cyrillic letter", "\xD0\x9C", kLoadedSize, true, {}},
    {"largest integer", "2147483647", 2147483647, true, {}},
    {"largest integer with leading zeros", "00000000002147483647", 2147483647, true, {}},
    {"digit and letter", "1X", kLoadedSize, true, NotInteger("1X")},
    {"digit and lower case letter", "1x", kLoadedSize, true, NotInteger("1X")},
    {"decimal fraction", "1.5", kLoadedSize, true, NotInteger("1.5")},
    {"trailing blank", "0 ", kLoadedSize, true, NotInteger("0 ")},
    {"hexadecimal", "0x10", kLoadedSize, true, NotInteger("0X10")},
    {"above the largest integer", "2147483648", kLoadedSize, true, NotInteger("2147483648")},
    {"eleven eights", "88888888888", kLoadedSize, true, NotInteger("88888888888")},
    {"eleven nines", "99999999999", kLoadedSize, true, {}},  // sorts above "9": never a number
};

class ApplySizeWordTableTest : public ::testing::TestWithParam<SizeWordRow> {};

TEST_P(ApplySizeWordTableTest, FollowsTheSizeWordTable) {
  const SizeWordRow& row = GetParam();
  TSettingsRec rec;
  rec.SetFontSize(kLoadedSize);
  bool batchMode = true;
  if (row.error) {
    EXPECT_THROW_MSG(ApplySizeWord(row.word, rec, batchMode), EConvertError, *row.error);
  } else {
    EXPECT_NO_THROW(ApplySizeWord(row.word, rec, batchMode));
  }
  EXPECT_EQ(rec.FontSize(), row.expectedSize);
  EXPECT_EQ(batchMode, row.expectedBatch);
}

INSTANTIATE_TEST_SUITE_P(Words, ApplySizeWordTableTest, ::testing::ValuesIn(kSizeWords),
                         kestor::test::ByRowName{});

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

struct OrientationWordRow {
  const char* name;
  std::string word;
  bool fromPortrait;
  bool fromLandscape;
};
// Shown by its name in test listings.
void PrintTo(const OrientationWordRow& row, std::ostream* os) { *os << row.name; }

const OrientationWordRow kOrientationWords[] = {
    {"L", "L", true, true},
    {"l in lower case", "l", true, true},
    {"P", "P", false, false},
    {"p in lower case", "p", false, false},
    {"LANDSCAPE", "LANDSCAPE", false, true},
    {"PORTRAIT", "PORTRAIT", false, true},
    {"empty", "", false, true},
    {"blank before L", " L", false, true},
};

class ApplyOrientationWordTest : public ::testing::TestWithParam<OrientationWordRow> {};

TEST_P(ApplyOrientationWordTest, OnlyLAndPChangeTheOrientation) {
  const OrientationWordRow& row = GetParam();
  TSettingsRec rec;
  rec.SetLandscape(false);
  ApplyOrientationWord(row.word, rec);
  EXPECT_EQ(rec.Landscape(), row.fromPortrait);
  rec.SetLandscape(true);
  ApplyOrientationWord(row.word, rec);
  EXPECT_EQ(rec.Landscape(), row.fromLandscape);
}

INSTANTIATE_TEST_SUITE_P(Words, ApplyOrientationWordTest, ::testing::ValuesIn(kOrientationWords),
                         kestor::test::ByRowName{});

TEST(UpperCaseAsciiTest, ChangesOnlyLatinLowerCase) {
  EXPECT_EQ(UpperCaseAscii("menu-az{`\xE0\xFF"), "MENU-AZ{`\xE0\xFF");
}

struct ArgumentsRow {
  const char* name;
  std::vector<const char*> args;
  CommandLine expected;
};
// Shown by its name in test listings.
void PrintTo(const ArgumentsRow& row, std::ostream* os) { *os << row.name; }

const ArgumentsRow kArguments[] = {
    {"no words", {}, {"", "", ""}},
    {"file alone", {"REPORT.TXT"}, {"REPORT.TXT", "", ""}},
    {"three words", {"REPORT.TXT", "12", "L"}, {"REPORT.TXT", "12", "L"}},
    {"fourth word left out", {"REPORT.TXT", "12", "L", "X"}, {"REPORT.TXT", "12", "L"}},
    {"empty words skipped", {"", "REPORT.TXT", "", "12", "", "L"}, {"REPORT.TXT", "12", "L"}},
    {"file name with a blank", {"MY REPORT.TXT", "10"}, {"MY REPORT.TXT", "10", ""}},
};

class ParseCommandLineTest : public ::testing::TestWithParam<ArgumentsRow> {};

TEST_P(ParseCommandLineTest, TakesUpToThreeNonEmptyWords) {
  const ArgumentsRow& row = GetParam();
  const CommandLine got = ParseCommandLine(row.args);
  EXPECT_EQ(got.fileName, row.expected.fileName);
  EXPECT_EQ(got.sizeWord, row.expected.sizeWord);
  EXPECT_EQ(got.orientation, row.expected.orientation);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ParseCommandLineTest, ::testing::ValuesIn(kArguments),
                         kestor::test::ByRowName{});

}  // namespace

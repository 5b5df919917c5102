// The Windows-1251 decoding at the platform's edge: each byte's character, and UTF-8 both ways.
#include "platform/win1251.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Row {
  const char* name;
  unsigned char byte;
  char16_t unicode;
  const char* utf8;
};
// Shown by its name in test listings.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// One row for each kind of byte: ASCII, the letters, the Ukrainian and Belarusian letters, the
// punctuation of the upper half, and 0x98, which the code page leaves undefined.
const Row kRows[] = {
    {"AsciiLetter", 0x41, u'A', "A"},
    {"CapitalA", 0xC0, u'А', "А"},
    {"SmallYa", 0xFF, u'я', "я"},
    {"CapitalYo", 0xA8, u'Ё', "Ё"},
    {"SmallYo", 0xB8, u'ё', "ё"},
    {"CapitalUkrainianIe", 0xAA, u'Є', "Є"},
    {"SmallUkrainianI", 0xB3, u'і', "і"},
    {"CapitalYi", 0xAF, u'Ї', "Ї"},
    {"SmallGheUpturn", 0xB4, u'ґ', "ґ"},
    {"CapitalShortU", 0xA1, u'Ў', "Ў"},
    {"EmDash", 0x97, u'—', "—"},
    {"NumeroSign", 0xB9, u'№', "№"},
    {"Euro", 0x88, u'€', "€"},
    {"NoBreakSpace", 0xA0, u'\u00A0', "\u00A0"},
    {"UndefinedByte", 0x98, u'\uFFFD', "\uFFFD"},
};

class Win1251Test : public ::testing::TestWithParam<Row> {};

TEST_P(Win1251Test, ByteDecodesToItsCharacter) {
  const Row& row = GetParam();
  EXPECT_EQ(platform::Win1251ToUnicode(row.byte), row.unicode);
  EXPECT_EQ(platform::Win1251ToUtf8(std::string(1, static_cast<char>(row.byte))), row.utf8);
}

TEST_P(Win1251Test, CharacterEncodesBackToItsByte) {
  const Row& row = GetParam();
  // The undefined byte has no character of its own to come back from.
  const char back = row.byte == 0x98 ? '?' : static_cast<char>(row.byte);
  EXPECT_EQ(platform::Utf8ToWin1251(row.utf8), std::string(1, back));
}

INSTANTIATE_TEST_SUITE_P(Bytes, Win1251Test, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(Win1251RoundTripTest, EveryDefinedByteComesBackFromUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != 0x98) all += static_cast<char>(b);
  }
  EXPECT_EQ(platform::Utf8ToWin1251(platform::Win1251ToUtf8(all)), all);
}

TEST(Win1251RoundTripTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(platform::Utf8ToWin1251("a\u4E2Db\U0001F600c"), "a?b?c");
}

}  // namespace

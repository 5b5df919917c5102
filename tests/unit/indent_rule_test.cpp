// Tests of what leaving the indent field does with the typed text.
#include "settings/indent_rule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/exceptions.h"
#include "support/row_name.h"

namespace {

struct LeaveRow {
  const char* name;
  const char* text;
  std::int32_t current;
  bool reset;
  std::int32_t indent;
  const char* resetText;
};
// Shown by its name in test listings.
void PrintTo(const LeaveRow& row, std::ostream* os) { *os << row.name; }

const LeaveRow kLeaveRows[] = {
    {"digit", "7", 3, false, 7, ""},
    {"leading zero", "07", 3, false, 7, ""},
    {"zero", "0", 3, false, 0, ""},
    {"two digits", "99", 0, false, 99, ""},
    {"three digits", "123", 0, false, 123, ""},
    {"empty", "", 3, true, 3, "3"},
    {"blank first", " 5", 3, true, 3, "3"},
    {"minus sign", "-5", 3, true, 3, "3"},
    {"plus sign", "+5", 3, true, 3, "3"},
    {"letter with a negative indent", "x", -12, true, -12, "-12"},
    {"minus sign with that indent stored", "-5", -5, true, -5, "-5"},
};

class IndentRuleTest : public ::testing::TestWithParam<LeaveRow> {};

TEST_P(IndentRuleTest, FirstCharacterDecidesBetweenStoreAndReset) {
  const LeaveRow& row = GetParam();
  const IndentExit exit = LeaveIndentField(row.text, row.current);
  EXPECT_EQ(exit.reset, row.reset);
  EXPECT_EQ(exit.indent, row.indent);
  EXPECT_EQ(exit.resetText, row.resetText);
}

INSTANTIATE_TEST_SUITE_P(Texts, IndentRuleTest, ::testing::ValuesIn(kLeaveRows),
                         kestor::test::ByRowName{});

struct BadTextRow {
  const char* name;
  const char* text;
};
// Shown by its name in test listings.
void PrintTo(const BadTextRow& row, std::ostream* os) { *os << row.name; }

const BadTextRow kBadTexts[] = {
    {"digit and letter", "1a"},
    {"digit and blank", "5 "},
    {"digit and minus sign", "1-"},
    {"digit and plus sign", "3+"},
    {"above the largest integer", "99999999999"},
};

class IndentRuleErrorTest : public ::testing::TestWithParam<BadTextRow> {};

TEST_P(IndentRuleErrorTest, DigitFollowedByOtherTextIsAConversionErrorNamingIt) {
  const char* text = GetParam().text;
  try {
    LeaveIndentField(text, 4);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(std::string(error.what()),
              std::string("'") + text + "' is not a valid integer value");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, IndentRuleErrorTest, ::testing::ValuesIn(kBadTexts),
                         kestor::test::ByRowName{});

}  // namespace

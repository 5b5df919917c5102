// Tests of what leaving the indent field does with the typed text.
#include "settings/indent_rule.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

namespace {

TEST(IndentRuleTest, FirstCharacterDecidesBetweenStoreAndReset) {
  const struct {
    const char* text;
    std::int32_t current;
    bool reset;
    std::int32_t indent;
    const char* resetText;
  } cases[] = {
      {"7", 3, false, 7, ""},       {"07", 3, false, 7, ""},    {"0", 3, false, 0, ""},
      {"99", 0, false, 99, ""},     {"123", 0, false, 123, ""}, {"", 3, true, 3, "3"},
      {" 5", 3, true, 3, "3"},      {"-5", 3, true, 3, "3"},    {"+5", 3, true, 3, "3"},
      {"x", -12, true, -12, "-12"}, {"-5", -5, true, -5, "-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const IndentExit exit = LeaveIndentField(c.text, c.current);
    EXPECT_EQ(exit.reset, c.reset);
    EXPECT_EQ(exit.indent, c.indent);
    EXPECT_EQ(exit.resetText, c.resetText);
  }
}

TEST(IndentRuleTest, DigitFollowedByOtherTextIsAConversionErrorNamingIt) {
  for (const char* text : {"1a", "5 ", "1-", "3+", "99999999999"}) {
    SCOPED_TRACE(text);
    try {
      LeaveIndentField(text, 4);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("'") + text + "' is not a valid integer value");
    }
  }
}

}  // namespace

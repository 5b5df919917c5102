// The error report's message and the drawn size of a stored font size: plain rules, table rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "platform/error_report.h"
#include "platform/printer.h"

namespace {

// Checks two plain rules by table rows. ReportedMessage adds a full stop after a message whose
// last character sorts above the full stop, as letters, digits and the Cyrillic row do. It keeps
// an empty message, or one ending in '.' or '!', as it is. TextFont::DrawnPointSize turns a stored
// size into the size drawn, held within fixed bounds.
struct MessageRow {
  const char* name;
  const char* message;
  const char* reported;
};
// Shown by its name in test listings.
void PrintTo(const MessageRow& row, std::ostream* os) { *os << row.name; }

const MessageRow kMessages[] = {
    {"Empty", "", ""},
    {"EndsInALetter", "File not found", "File not found."},
    {"EndsInAFullStop", "Done.", "Done."},
    {"EndsInACharacterBeforeTheFullStop", "Really!", "Really!"},
    {"EndsInADigit", "Code 7", "Code 7."},
    {"EndsInACyrillicLetter", "печать", "печать."},
};

class ReportedMessageTest : public ::testing::TestWithParam<MessageRow> {};

TEST_P(ReportedMessageTest, FullStopIsAddedAfterCharactersAboveIt) {
  // Each row's name is also its test name, so it is written as a single identifier.
  EXPECT_EQ(platform::ReportedMessage(GetParam().message), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Messages, ReportedMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeRow {
  const char* name;
  std::int32_t stored;
  int drawn;
};
// Shown by its name in test listings.
void PrintTo(const SizeRow& row, std::ostream* os) { *os << row.name; }

// Sizes from 1 to 1000 are drawn as stored; 0 and -5 fall back to 10, and 2,000,000,000 is held to
// 1000.
const SizeRow kSizes[] = {
    {"Usual", 10, 10},    {"Smallest", 1, 1},      {"Zero", 0, 10},
    {"Negative", -5, 10}, {"Largest", 1000, 1000}, {"Huge", 2'000'000'000, 1000},
};

class DrawnPointSizeTest : public ::testing::TestWithParam<SizeRow> {};

TEST_P(DrawnPointSizeTest, DamagedSizesStayWithinBounds) {
  EXPECT_EQ(TextFont{.points = GetParam().stored}.DrawnPointSize(), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DrawnPointSizeTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Layout arithmetic of the printer text device on a printer with fixed metrics.
#include "output/text_device.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "recording_printer.h"
#include "support/row_name.h"

namespace {

using Call = RecordingPrinter::Call;

class TextDeviceTest : public ::testing::Test {
 protected:
  void Print(std::initializer_list<std::string_view> lines) {
    PrinterTextDevice device(printer);
    device.Rewrite();
    for (std::string_view line : lines) device.WriteLn(line);
    device.Close();
  }
  RecordingPrinter printer;
};

struct TabCase {
  const char* name;
  std::string before;  // 'a' is 10 wide, '.' is 1 wide
  int textX;
};
// Shown by its name in test listings.
void PrintTo(const TabCase& row, std::ostream* os) { *os << row.name; }

const TabCase kTabCases[] = {
    {"at the left edge", "", 80},                        // X = 0 goes to T
    {"two short of the stop", "aaaaaaa........", 80},    // X = T - 2 = 78 goes to T
    {"one short of the stop", "aaaaaaa.........", 160},  // X = T - 1 = 79 goes to 2T
    {"at the stop", "aaaaaaaa", 160},                    // X = T goes to 2T
};

class TextDeviceTabTest : public TextDeviceTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TextDeviceTabTest, TabMovesToTheNextStopPastXPlusOne) {
  const TabCase& c = GetParam();
  printer.advances['.'] = 1;
  Print({c.before + "\tx"});
  const auto texts = printer.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), (Call{"text", c.textX, 0, "x"})) << c.before;
}

INSTANTIATE_TEST_SUITE_P(Places, TextDeviceTabTest, ::testing::ValuesIn(kTabCases),
                         kestor::test::ByRowName{});

TEST_F(TextDeviceTest, TabPastTheRightEdgeTakesANewLine) {
  Print({std::string(99, 'a') + "\tx"});
  EXPECT_EQ(printer.Texts().back(), (Call{"text", 0, 50, "x"}));
}

TEST_F(TextDeviceTest, RunThatDoesNotFitIsCutAndContinuesAtTheLeftEdge) {
  Print({std::string(105, 'a'), "b"});
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, std::string(100, 'a')},
                                                {"text", 0, 50, std::string(5, 'a')},
                                                {"text", 0, 100, "b"}}));
}

TEST_F(TextDeviceTest, LongWriteIsLaidOutInPiecesOfTheBufferSize) {
  // 200 bytes: the first piece of 128 is cut after 100 and continues with 28 more; the second
  // piece goes on from there on the same line.
  Print({std::string(200, 'a')});
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, std::string(100, 'a')},
                                                {"text", 0, 50, std::string(28, 'a')},
                                                {"text", 280, 50, std::string(72, 'a')}}));
}

TEST_F(TextDeviceTest, LfStartsANewLineAndFfANewPageInsideALine) {
  Print({"ab\ncd", "ef\fgh", "ij"});
  EXPECT_EQ(printer.calls, (std::vector<Call>{{"begin"},
                                              {"text", 0, 0, "ab"},
                                              {"text", 0, 50, "cd"},
                                              {"text", 0, 100, "ef"},
                                              {"page"},
                                              {"text", 0, 0, "gh"},
                                              {"text", 0, 50, "ij"},
                                              {"end"}}));
}

TEST_F(TextDeviceTest, ControlBytesOtherThanTabLfFfCrAreDrawnAsCharacters) {
  const std::string line = std::string(
                               "\x1b"
                               "E") +
                           '\0' + "\x07x";
  Print({line});
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, line}}));
}

TEST_F(TextDeviceTest, IndentRunAndLineRunShareTheLine) {
  PrinterTextDevice device(printer);
  device.Rewrite();
  device.Write("   ");
  device.WriteLn("abc");
  device.Close();
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "   "}, {"text", 30, 0, "abc"}}));
}

struct PageTurnCase {
  const char* name;
  int pageHeight;
  int lines;
  bool text;  // lines with text are 50 high; empty ones 48 (the font's height)
  int pages;
};
// Shown by its name in test listings.
void PrintTo(const PageTurnCase& row, std::ostream* os) { *os << row.name; }

const PageTurnCase kPageTurnCases[] = {
    {"text reaching the height less two lines", 1000, 18, true, 1},  // Y = 900 = H - 2h: no turn
    {"text past the height less two lines", 999, 18, true, 2},       // Y = 900 > 899: turn
    // Empty lines: no turn until Y exceeds H itself.
    {"empty lines reaching the height", 960, 20, false, 1},
    {"empty lines past the height", 959, 20, false, 2},
};

class TextDevicePageTurnTest : public TextDeviceTest,
                               public ::testing::WithParamInterface<PageTurnCase> {};

TEST_P(TextDevicePageTurnTest, PageTurnsWhenYPassesTheHeightLessTwoLines) {
  const PageTurnCase& c = GetParam();
  printer.height = c.pageHeight;
  std::vector<std::string> lines(static_cast<std::size_t>(c.lines), c.text ? "a" : "");
  PrinterTextDevice device(printer);
  device.Rewrite();
  for (const std::string& line : lines) device.WriteLn(line);
  device.Close();
  EXPECT_EQ(printer.Pages(), c.pages) << "H=" << c.pageHeight << " lines=" << c.lines;
}

INSTANTIATE_TEST_SUITE_P(Heights, TextDevicePageTurnTest, ::testing::ValuesIn(kPageTurnCases),
                         kestor::test::ByRowName{});

struct LowLineCase {
  const char* name;
  int emptyLines;  // each 48 high: 20 of them bring Y to 960 on the 1000-high page
  std::string text;
  std::vector<Call> calls;
};
// Shown by its name in test listings.
void PrintTo(const LowLineCase& row, std::ostream* os) { *os << row.name; }

const LowLineCase kLowLineCases[] = {
    // Y = 912: the text ends at 960 and fits.
    {"text that fits", 19, "a", {{"begin"}, {"text", 0, 912, "a"}, {"end"}}},
    // Y = 960: the text would end at 1008, below the page, and would be cut off.
    {"text too low", 20, "a", {{"begin"}, {"page"}, {"text", 0, 0, "a"}, {"end"}}},
    // A TAB before it keeps its X on the new page.
    {"TAB then text too low", 20, "\ta", {{"begin"}, {"page"}, {"text", 80, 0, "a"}, {"end"}}},
};

class TextDeviceLowLineTest : public TextDeviceTest,
                              public ::testing::WithParamInterface<LowLineCase> {};

TEST_P(TextDeviceLowLineTest, TextTooLowForThePageAfterEmptyLinesStartsTheNextPage) {
  const LowLineCase& c = GetParam();
  PrinterTextDevice device(printer);
  device.Rewrite();
  for (int i = 0; i < c.emptyLines; ++i) device.WriteLn("");
  device.Write(c.text);
  device.Close();
  EXPECT_EQ(printer.calls, c.calls) << c.emptyLines << " empty lines, then \"" << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, TextDeviceLowLineTest, ::testing::ValuesIn(kLowLineCases),
                         kestor::test::ByRowName{});

TEST_F(TextDeviceTest, LineEndOfTheLastLineCanLeaveAnEmptyLastPage) {
  printer.height = 999;
  Print(std::initializer_list<std::string_view>{"a", "a", "a", "a", "a", "a", "a", "a", "a", "a",
                                                "a", "a", "a", "a", "a", "a", "a", "a"});
  ASSERT_GE(printer.calls.size(), 2u);
  EXPECT_EQ(printer.calls[printer.calls.size() - 2].what, "page");
  EXPECT_EQ(printer.calls.back().what, "end");
}

TEST_F(TextDeviceTest, CharacterWiderThanTheLineGetsALineOfItsOwn) {
  printer.advances['W'] = 2000;
  Print({"aWWb"});
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "a"},
                                                {"text", 0, 50, "W"},
                                                {"text", 0, 100, "W"},
                                                {"text", 0, 150, "b"}}));
}

}  // namespace

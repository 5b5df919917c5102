// Layout arithmetic of the printer text device on a printer with fixed metrics.
#include "output/text_device.h"

#include <gtest/gtest.h>

#include "recording_printer.h"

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
  std::string before;  // 'a' is 10 wide, '.' is 1 wide
  int textX;
};

TEST_F(TextDeviceTest, TabMovesToTheNextStopPastXPlusOne) {
  printer.advances['.'] = 1;
  const TabCase cases[] = {
      {"", 80},                   // X = 0 goes to T
      {"aaaaaaa........", 80},    // X = T - 2 = 78 goes to T
      {"aaaaaaa.........", 160},  // X = T - 1 = 79 goes to 2T
      {"aaaaaaaa", 160},          // X = T goes to 2T
  };
  for (const TabCase& c : cases) {
    printer.calls.clear();
    Print({c.before + "\tx"});
    const auto texts = printer.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), (Call{"text", c.textX, 0, "x"})) << c.before;
  }
}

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
  int pageHeight;
  int lines;
  bool text;  // lines with text are 50 high; empty ones 48 (the font's height)
  int pages;
};

TEST_F(TextDeviceTest, PageTurnsWhenYPassesTheHeightLessTwoLines) {
  const PageTurnCase cases[] = {
      {1000, 18, true, 1},  // Y reaches 900 = H - 2h: no turn
      {999, 18, true, 2},   // Y reaches 900 > 899: turn
      {960, 20, false, 1},  // empty lines: no turn until Y exceeds H itself
      {959, 20, false, 2},
  };
  for (const PageTurnCase& c : cases) {
    printer = RecordingPrinter();
    printer.height = c.pageHeight;
    std::vector<std::string> lines(static_cast<std::size_t>(c.lines), c.text ? "a" : "");
    PrinterTextDevice device(printer);
    device.Rewrite();
    for (const std::string& line : lines) device.WriteLn(line);
    device.Close();
    EXPECT_EQ(printer.Pages(), c.pages) << "H=" << c.pageHeight << " lines=" << c.lines;
  }
}

struct LowLineCase {
  int emptyLines;  // each 48 high: 20 of them bring Y to 960 on the 1000-high page
  std::string text;
  std::vector<Call> calls;
};

TEST_F(TextDeviceTest, TextTooLowForThePageAfterEmptyLinesStartsTheNextPage) {
  const LowLineCase cases[] = {
      // Y = 912: the text ends at 960 and fits.
      {19, "a", {{"begin"}, {"text", 0, 912, "a"}, {"end"}}},
      // Y = 960: the text would end at 1008, below the page, and would be cut off.
      {20, "a", {{"begin"}, {"page"}, {"text", 0, 0, "a"}, {"end"}}},
      // A TAB before it keeps its X on the new page.
      {20, "\ta", {{"begin"}, {"page"}, {"text", 80, 0, "a"}, {"end"}}},
  };
  for (const LowLineCase& c : cases) {
    printer = RecordingPrinter();
    PrinterTextDevice device(printer);
    device.Rewrite();
    for (int i = 0; i < c.emptyLines; ++i) device.WriteLn("");
    device.Write(c.text);
    device.Close();
    EXPECT_EQ(printer.calls, c.calls) << c.emptyLines << " empty lines, then \"" << c.text << '"';
  }
}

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

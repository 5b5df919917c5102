// Lines longer than any buffer: read in bounded parts, and printed exactly as a whole line would
// be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fresh_run.h"
#include "output/print_file.h"
#include "output/text_device.h"
#include "recording_printer.h"
#include "settings/settings.h"
#include "text/dos_text_reader.h"
#include "text/dos_to_win.h"
#include "text/read_loop.h"

namespace {

using Call = RecordingPrinter::Call;

// Each line of the file as the reader gives it in parts of at most `limit` bytes.
std::vector<std::vector<std::string>> PartsOf(const std::string& name, std::size_t limit) {
  DosTextReader reader;
  reader.OpenFile(name);
  std::vector<std::vector<std::string>> lines;
  std::string part;
  do {
    std::vector<std::string> parts;
    bool ended = false;
    while (!ended) {
      ended = reader.ReadLinePart(part, limit);
      EXPECT_LE(part.size(), limit);
      parts.push_back(part);
    }
    lines.push_back(parts);
  } while (!reader.AtEnd());
  reader.CloseFile();
  return lines;
}

TEST(ReadLinePart, PartsRebuildTheLinesAndNeverPassTheLimit) {
  TempDir dir;
  const std::size_t block = DosTextReader::kBlockSize;
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t limit;
    std::vector<std::vector<std::string>> lines;
  } const cases[] = {
      {"short lines", "ab\r\ncd", 4, {{"ab"}, {"cd"}}},
      {"a line of exactly the limit ends with an empty part",
       "abcd\r\nx",
       4,
       {{"abcd", ""}, {"x"}}},
      {"a long line in parts", "abcdefghij\rz", 4, {{"abcd", "efgh", "ij"}, {"z"}}},
      {"byte 26 ends the part and the input", "abcdef\x1azzz", 4, {{"abcd", "ef"}}},
      {"a part across a block boundary, CR LF split by it",
       std::string(block - 1, 'a') + "\r\nb",
       block / 2 + 1,
       {{std::string(block / 2 + 1, 'a'), std::string(block / 2 - 2, 'a')}, {"b"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartsOf(dir.Write("p.txt", c.bytes), c.limit), c.lines) << c.name;
  }
}

class LongLineTest : public FreshRunTest {
 protected:
  RecordingPrinter printer;
};

// Several parts' worth in one line, with CP866 letters and a TAB: the print in parts draws what a
// whole-line write through the same device draws, at the same places.
TEST_F(LongLineTest, LineInPartsPrintsAsTheWholeLine) {
  std::string line;
  while (line.size() < 3 * kLinePartSize + 77) line += "\x8f\xe0\xa8\xa2\xa5\xe2 ledger\t12.50 ";
  settings.SetLeftIndent(3);
  const std::string file = dir.Write("long.txt", line + "\r\nend\r\n");
  batchMode = true;
  PrintFile(Request(file), printer);
  EXPECT_FALSE(std::filesystem::exists(file));
  const std::vector<Call> printed = printer.calls;

  RecordingPrinter whole;
  PrinterTextDevice device(whole);
  device.Rewrite();
  std::string converted = line;
  DosToWinStr(converted);
  device.Write("   ");
  device.WriteLn(converted);
  device.Write("   ");
  device.WriteLn("end");
  device.Close();

  ASSERT_EQ(printed.size(), whole.calls.size());
  EXPECT_TRUE(printed == whole.calls) << "the two layouts differ";
}

// The parts come between the loop's own steps, the last part of each line through handLine.
TEST(RunReadLoop, LongLinesComeInPartsOnlyWhenAsked) {
  TempDir dir;
  const std::string longLine(2 * kLinePartSize + 5, 'x');
  const std::string file = dir.Write("l.txt", "a\r\n" + longLine + "\r\nb");
  std::vector<std::string> steps;
  ReadLoopSteps withParts{
      .afterOpen = {},
      .handLine = [&](std::string& l) { steps.push_back("line " + std::to_string(l.size())); },
      .beforeClose = {},
      .handLinePart = [&](std::string& p) { steps.push_back("part " + std::to_string(p.size())); },
  };
  RunReadLoop(file, false, withParts);
  const std::string part = "part " + std::to_string(kLinePartSize);
  EXPECT_EQ(steps, (std::vector<std::string>{"line 1", part, part, "line 5", "line 1"}));

  steps.clear();
  withParts.handLinePart = {};
  RunReadLoop(file, false, withParts);
  EXPECT_EQ(steps, (std::vector<std::string>{"line 1", "line " + std::to_string(longLine.size()),
                                             "line 1"}));
}

}  // namespace

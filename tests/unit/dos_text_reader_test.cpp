// Tests of DosTextReader (line and input ends, block boundaries, failures) and of RunReadLoop.
#include "text/dos_text_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "support/throws_message.h"
#include "temp_dir.h"
#include "text/read_loop.h"

namespace {

using Lines = std::vector<std::string>;
constexpr std::size_t kBlock = DosTextReader::kBlockSize;

// Reads a file the way the read loop does: a line, then the end test, at least one line. Asking
// AtEnd more than once per line shows that it consumes nothing; one string for all lines shows
// that ReadLine replaces what the string held.
Lines ReadAll(const std::string& name, int endTestsPerLine = 1,
              std::size_t blockSize = DosTextReader::kBlockSize) {
  DosTextReader reader(blockSize);
  reader.OpenFile(name);
  Lines lines;
  std::string line = "left over from before";
  bool atEnd = false;
  do {
    reader.ReadLine(line);
    lines.push_back(line);
    for (int i = 0; i < endTestsPerLine; ++i) atEnd = reader.AtEnd();
  } while (!atEnd);
  reader.CloseFile();
  return lines;
}

struct ReaderCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

std::string Repeat(std::size_t count, char c) { return std::string(count, c); }
std::string Z() { return std::string(1, '\x1A'); }
std::string Nul() { return std::string(1, '\0'); }

std::vector<ReaderCase> ReaderCases() {
  const std::string x = Repeat(kBlock - 1, 'x');  // a CR after it is a block's last byte
  return {
      {"empty file", "", {""}},
      {"byte 26 first", Z() + "A\r\n", {""}},
      {"CR LF", "A\r\n", {"A"}},
      {"CR LF then an empty line", "A\r\n\r\n", {"A", ""}},
      {"no line end at the end", "A", {"A"}},
      {"CR alone", "A\rB", {"A", "B"}},
      {"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
      {"CR at the very end", "A\r", {"A"}},
      {"LF CR", "\n\r", {"\n"}},
      {"lone LF stays in the line", "A\nB\r\n", {"A\nB"}},
      {"LF-only lines read as one", "A\nB\n", {"A\nB\n"}},
      {"byte 26 after a line", "A\r\n" + Z() + "B\r\n", {"A"}},
      {"byte 26 inside a line", "A" + Z() + "B\r\n", {"A"}},
      {"byte 26 after a CR", "A\r" + Z() + "\nB", {"A"}},
      {"control and high bytes are text",
       Nul() + "\t\f\x1B\x80\xFF\r\n",
       {Nul() + "\t\f\x1B\x80\xFF"}},
      {"100,000-byte line", Repeat(100'000, 'L'), {Repeat(100'000, 'L')}},
      {"line over many blocks",
       Repeat(3 * kBlock + 5, 'M') + "\r\nB",
       {Repeat(3 * kBlock + 5, 'M'), "B"}},
      {"CR ends a block, LF starts the next", x + "\r\nB", {x, "B"}},
      {"CR ends a block, text starts the next", x + "\rB", {x, "B"}},
      {"CR ends a block, CR LF starts the next", x + "\r\r\n", {x, ""}},
      {"CR ends a block, byte 26 starts the next", x + "\r" + Z() + "B", {x}},
      {"CR LF fills the first block exactly", x.substr(1) + "\r\n", {x.substr(1)}},
      {"file exactly one block without line end", x + "y", {x + "y"}},
      {"byte 26 starts the second block", x + "y" + Z() + "B\r\n", {x + "y"}},
      {"blocks after byte 26 are never used", "A" + Z() + Repeat(2 * kBlock, 'B'), {"A"}},
  };
}

TEST(DosTextReader, SplitsLinesAndEndsInputByTheRules) {
  TempDir dir;
  for (const ReaderCase& c : ReaderCases()) {
    const std::string name = dir.Write("case.txt", c.bytes);
    EXPECT_EQ(ReadAll(name), c.lines) << c.what;
    EXPECT_EQ(ReadAll(name, 3), c.lines) << c.what << " (AtEnd asked three times)";
  }
}

TEST(DosTextReader, SmallBlocksGiveTheSameLines) {
  // Every line end and byte 26 falls at each place in a block somewhere in these cases.
  TempDir dir;
  for (const ReaderCase& c : ReaderCases()) {
    if (c.bytes.size() > 100) continue;
    const std::string name = dir.Write("case.txt", c.bytes);
    for (std::size_t blockSize : {1, 2, 3, 5})
      EXPECT_EQ(ReadAll(name, 1, blockSize), c.lines) << c.what << " in blocks of " << blockSize;
  }
}

TEST(DosTextReader, GivesEmptyLinesAfterTheEnd) {
  TempDir dir;
  DosTextReader reader;
  reader.OpenFile(dir.Write("a.txt", "A\r\nB" + Z() + "C\r\n"));
  EXPECT_EQ(reader.ReadLine(), "A");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "B");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "");
  }
  reader.CloseFile();
}

void ExpectInOutError(const std::function<void()>& action, int code, const std::string& message) {
  EXPECT_THROW_MSG_AND(action(), EInOutError, message,
                       [code](const EInOutError& e) { return e.Code() == code; });
}

TEST(DosTextReader, OpenFailuresRaiseInOutErrors) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "A");
  DosTextReader reader;
  ExpectInOutError([&] { reader.OpenFile((dir.Path() / "missing.txt").string()); }, 2,
                   "File not found");
  ExpectInOutError([&] { reader.OpenFile(""); }, 2, "File not found");
  ExpectInOutError([&] { reader.OpenFile(dir.Path().string()); }, 5, "File access denied");
  ExpectInOutError([&] { reader.OpenFile(file + "/inside"); }, 3, "Invalid filename");
}

TEST(DosTextReader, UseWithoutAnOpenFileRaises) {
  TempDir dir;
  DosTextReader reader;
  EXPECT_THROW(reader.ReadLine(), EInOutError);
  EXPECT_THROW(reader.AtEnd(), EInOutError);
  reader.OpenFile(dir.Write("a.txt", "A"));
  reader.CloseFile();
  EXPECT_THROW(reader.CloseFile(), EInOutError);
  EXPECT_THROW(reader.ReadLine(), EInOutError);
}

TEST(DosTextReader, EraseFileDeletesByTheOpenedName) {
  TempDir dir;
  const std::string name = dir.Write("a.txt", "A\r\n");
  DosTextReader reader;
  reader.OpenFile(name);
  EXPECT_EQ(reader.ReadLine(), "A");
  reader.CloseFile();
  reader.EraseFile();
  EXPECT_FALSE(std::filesystem::exists(name));
  ExpectInOutError([&] { reader.EraseFile(); }, 2, "File not found");
}

TEST(DosTextReader, ReadFailureIsRaisedByReadLine) {
  // Reading a process's memory at offset 0 fails with EIO: a real read failure on a file that
  // opens without trouble.
  DosTextReader reader;
  reader.OpenFile("/proc/self/mem");
  EXPECT_THROW(reader.ReadLine(), EInOutError);
}

// The read loop, with every step recorded.
struct Recorder {
  std::vector<std::string> events;
  ReadLoopSteps Steps() {
    return {[this] { events.push_back("open"); },
            [this](std::string& line) { events.push_back("line " + line); },
            [this] { events.push_back("close"); }};
  }
};

TEST(RunReadLoop, HandsOnConvertedLinesBetweenTheCallersSteps) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"empty file", "", {"open", "line ", "close"}},
      {"byte 26 first", Z(), {"open", "line ", "close"}},
      {"converted lines",
       "\x80\xB3\r\n\xE0\xF4\rA",
       {"open", "line \xC0|", "line \xF0\xAA", "line A", "close"}},
      {"no empty line after the last CR LF", "A\r\nB\r\n", {"open", "line A", "line B", "close"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Recorder recorder;
    RunReadLoop(dir.Write("a.txt", c.bytes), false, recorder.Steps());
    EXPECT_EQ(recorder.events, c.events) << c.what;
  }
}

TEST(RunReadLoop, ErasesOnlyWhenAskedAndAfterTheFileIsClosed) {
  TempDir dir;
  const std::string name = dir.Write("a.txt", "A\r\n");
  bool existedBeforeClose = false;
  ReadLoopSteps steps;
  steps.beforeClose = [&] { existedBeforeClose = std::filesystem::exists(name); };

  RunReadLoop(name, false, steps);
  EXPECT_TRUE(std::filesystem::exists(name));

  RunReadLoop(name, true, steps);
  EXPECT_TRUE(existedBeforeClose);
  EXPECT_FALSE(std::filesystem::exists(name));

  // Without any steps of the caller's the loop still reads, closes and erases.
  RunReadLoop(dir.Write("b.txt", "B"), true, {});
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "b.txt"));
}

TEST(RunReadLoop, OpenFailureStopsBeforeAnyStep) {
  TempDir dir;
  Recorder recorder;
  ExpectInOutError(
      [&] { RunReadLoop((dir.Path() / "missing.txt").string(), true, recorder.Steps()); }, 2,
      "File not found");
  ExpectInOutError([&] { RunReadLoop(dir.Path().string(), true, recorder.Steps()); }, 5,
                   "File access denied");
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

TEST(RunReadLoop, FailureStopsTheLoopAndKeepsTheFile) {
  TempDir dir;
  // A read failure: the line being read is not handed on, and nothing is erased.
  const std::filesystem::path link = dir.Path() / "memory.txt";
  std::filesystem::create_symlink("/proc/self/mem", link);
  Recorder recorder;
  EXPECT_THROW(RunReadLoop(link.string(), true, recorder.Steps()), EInOutError);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"open"});
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  // A failing step of the caller's: no further line, no close step, no erase.
  const std::string name = dir.Write("a.txt", "A\rB\rC");
  int handed = 0;
  ReadLoopSteps steps;
  steps.handLine = [&](std::string&) {
    if (++handed == 2) throw std::runtime_error("destination failed");
  };
  steps.beforeClose = [] { ADD_FAILURE() << "beforeClose after a failure"; };
  EXPECT_THROW(RunReadLoop(name, true, steps), std::runtime_error);
  EXPECT_EQ(handed, 2);
  EXPECT_TRUE(std::filesystem::exists(name));
}

TEST(RunReadLoop, EraseFailureIsRaised) {
  TempDir dir;
  const std::string name = dir.Write("a.txt", "A\r\n");
  ReadLoopSteps steps;
  // Gone from its folder while still open: it reads to the end, but cannot be deleted any more.
  steps.afterOpen = [&] { std::filesystem::remove(name); };
  ExpectInOutError([&] { RunReadLoop(name, true, steps); }, 2, "File not found");
}

}  // namespace

// PrintFile over real files on a recording printer: indent, conversion, job handling, deletion.
#include "output/print_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fresh_run.h"
#include "platform/exceptions.h"
#include "recording_printer.h"
#include "support/throws_message.h"

namespace {

using Call = RecordingPrinter::Call;

class PrintFileTest : public FreshRunTest {
 protected:
  void Print(const std::string& fileName) { PrintFile(Request(fileName), printer); }

  RecordingPrinter printer;
};

TEST_F(PrintFileTest, EveryLineIsConvertedAndFollowsTheIndent) {
  settings.SetLeftIndent(3);
  const std::string file = dir.Write("r.txt", "\x80\xAF\r\n\r\nab");
  Print(file);
  EXPECT_EQ(printer.title, FilePrintJobTitle());
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "   "},
                                                {"text", 30, 0, "\xC0\xEF"},
                                                {"text", 0, 50, "   "},
                                                {"text", 0, 100, "   "},
                                                {"text", 30, 100, "ab"}}));
  EXPECT_EQ(printer.calls.back().what, "end");
  EXPECT_TRUE(std::filesystem::exists(file)) << "only batch use deletes the input";
}

TEST_F(PrintFileTest, IndentOfZeroOrLessWritesNothing) {
  for (int indent : {0, -5}) {
    printer.calls.clear();
    settings.SetLeftIndent(indent);
    Print(dir.Write("r.txt", "ab"));
    EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "ab"}})) << indent;
  }
}

TEST_F(PrintFileTest, DamagedHugeIndentIsBoundedAndThePrintEnds) {
  settings.SetLeftIndent(2'000'000'000);
  Print(dir.Write("r.txt", "ab"));
  std::size_t spaces = 0;
  for (const Call& c : printer.Texts()) {
    if (c.text.find_first_not_of(' ') == std::string::npos) spaces += c.text.size();
  }
  EXPECT_EQ(spaces, static_cast<std::size_t>(kMaxPrintedIndent));
  EXPECT_EQ(printer.Texts().back().text, "ab");
}

TEST_F(PrintFileTest, BatchUseDeletesTheFileOnlyAfterTheJobWasAccepted) {
  batchMode = true;
  const std::string file = dir.Write("r.txt", "ab\r\n");
  Print(file);
  EXPECT_FALSE(std::filesystem::exists(file));

  const std::string kept = dir.Write("kept.txt", "ab\r\n");
  printer.refuseJob = true;
  EXPECT_THROW(Print(kept), EPrinter);
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_FALSE(printer.printing);
}

TEST_F(PrintFileTest, InputFailureCancelsTheJobSoTheNextPrintCanBegin) {
  batchMode = true;
  EXPECT_THROW_MSG_AND(Print((dir.Path() / "missing.txt").string()), EInOutError, "File not found",
                       [](const EInOutError& e) { return e.Code() == 2; });
  EXPECT_EQ(printer.calls.back().what, "abort");
  printer.calls.clear();
  Print(dir.Write("r.txt", "ab"));
  EXPECT_EQ(printer.calls.back().what, "end");
}

TEST_F(PrintFileTest, PrintWhileAJobIsOpenFailsAndLeavesTheInputAlone) {
  batchMode = true;
  const std::string file = dir.Write("r.txt", "ab");
  printer.BeginDoc();
  EXPECT_THROW(Print(file), EPrinter);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(printer.printing) << "the job already open goes on";
}

}  // namespace

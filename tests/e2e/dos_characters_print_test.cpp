// The DOS characters Windows-1251 lacks or keeps elsewhere, printed through a private CUPS
// scheduler and read back from what the printer received.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

// Ё ё Ґ ґ and № in words, a table in a double frame, and the shades, blocks and signs.
const std::string kReport =
    // Ёлка ёж Ґанок ґудзик № 5
    "\xf0\xab\xaa\xa0 \xf1\xa6 \xf2\xa0\xad\xae\xaa \xf3\xe3\xa4\xa7\xa8\xaa \xfc 5\r\n"
    "\xc9\xcd\xcd\xcb\xcd\xcd\xbb\r\n"          // ╔══╦══╗
    "\xba\x31\x32\xba\x33\x34\xba\r\n"          // ║12║34║
    "\xcc\xcd\xcd\xce\xcd\xcd\xb9\r\n"          // ╠══╬══╣
    "\xc8\xcd\xcd\xca\xcd\xcd\xbc\r\n"          // ╚══╩══╝
    "\xb0\xb1\xb2\xdb\xfe \xfb \xfa \xfd\r\n";  // ░▒▓█■ √ · ¤

TEST(DosCharactersPrintTest, LettersAndSignsPrintAsThemselvesAndFramesAsStandIns) {
  CupsSandbox sandbox;
  const fs::path report = sandbox.WorkDir() / "REPORT.TXT";
  std::ofstream(report, std::ios::binary) << kReport;
  const ProcessResult run = RunProcess({KESTOR_BINARY, "REPORT.TXT", "10", "P"},
                                       sandbox.Environment(), sandbox.WorkDir());
  EXPECT_EQ(run.exitCode, 0) << run.err;

  const std::vector<fs::path> jobs = sandbox.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << sandbox.Diagnostics();
  const std::string text = PdfText(jobs[0]);
  EXPECT_NE(text.find("Ёлка ёж Ґанок ґудзик № 5"), std::string::npos) << text;
  EXPECT_NE(text.find("-—————-\n|12|34|\n|——+——|\n-—————-"), std::string::npos) << text;
  EXPECT_NE(text.find("##### * · ¤"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(report));
}

}  // namespace
}  // namespace kestor::test

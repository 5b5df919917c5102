// Many DOS sessions printing through one folder: at the same moment, and one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

class ManySessionsTest : public ::testing::Test {
 protected:
  ManySessionsTest() {
    // One KESTOR.SES for all of them, as in a DOS folder shared by several sessions.
    std::string rec(104, '\0');
    const std::string face = "Courier New";
    rec[0] = static_cast<char>(face.size());
    rec.replace(1, face.size(), face);
    rec[44] = 10;
    rec[52] = static_cast<char>(204);
    std::ofstream(sandbox_.WorkDir() / "KESTOR.SES", std::ios::binary) << rec;
  }
  fs::path Report(int n) const { return sandbox_.WorkDir() / ("R" + std::to_string(n) + ".TXT"); }
  static std::string Marker(int n) { return "session " + std::to_string(n) + " total"; }
  void WriteReport(int n) const {
    std::ofstream(Report(n), std::ios::binary)
        << "\x8f\xe0\xa8\xa2\xa5\xe2\r\n"
        << Marker(n) << "\r\n\x0c" << Marker(n) << " page 2\r\n";
  }
  // Every report printed exactly once, each whole (two pages, both with its marker).
  void ExpectEachPrintedOnce(int count) const {
    const std::vector<fs::path> jobs = sandbox_.WaitForJobs(count, 120s);
    ASSERT_EQ(jobs.size(), static_cast<std::size_t>(count)) << sandbox_.Diagnostics();
    std::vector<int> printed(count, 0);
    for (const fs::path& job : jobs) {
      const std::string text = PdfText(job);
      EXPECT_EQ(PdfInfo(job).pages, 2) << job;
      for (int n = 0; n < count; ++n) {
        std::size_t found = 0;
        for (std::size_t at = text.find(Marker(n)); at != std::string::npos;
             at = text.find(Marker(n), at + 1)) {
          ++found;
        }
        if (found == 2 && text.find(Marker(n) + " page 2") != std::string::npos) ++printed[n];
      }
    }
    for (int n = 0; n < count; ++n) EXPECT_EQ(printed[n], 1) << "report " << n;
    EXPECT_EQ(sandbox_.StoredJobs().size(), static_cast<std::size_t>(count)) << "nothing more";
  }

  CupsSandbox sandbox_;
};

TEST_F(ManySessionsTest, TwentySessionsAtOnceEachPrintOnceAndDeleteTheirReport) {
  constexpr int kSessions = 20;
  for (int n = 0; n < kSessions; ++n) WriteReport(n);
  std::vector<std::unique_ptr<BackgroundProcess>> sessions;
  for (int n = 0; n < kSessions; ++n) {
    sessions.push_back(std::make_unique<BackgroundProcess>(
        std::vector<std::string>{KESTOR_BINARY, Report(n).filename().string()},
        sandbox_.Environment(), sandbox_.WorkDir()));
  }
  for (int n = 0; n < kSessions; ++n) {
    const ProcessResult run = sessions[n]->Wait(120s);
    EXPECT_FALSE(run.timedOut) << "session " << n;
    EXPECT_EQ(run.exitCode, 0) << "session " << n << ": " << run.err;
    EXPECT_EQ(run.err, "") << "session " << n;
    EXPECT_FALSE(fs::exists(Report(n))) << "session " << n;
  }
  ExpectEachPrintedOnce(kSessions);
  EXPECT_TRUE(fs::exists(sandbox_.WorkDir() / "KESTOR.SES"));
}

// Prints one after another: all arrive, and no run needs more memory than the first ones did.
// (The in-process loop of a thousand prints, with its descriptor and memory counts, is in the
// platform tests.)
TEST_F(ManySessionsTest, PrintsOneAfterAnotherAllArrive) {
  constexpr int kPrints = 100;
  long firstPeak = 0;
  long lastPeak = 0;
  for (int n = 0; n < kPrints; ++n) {
    WriteReport(n);
    const ProcessResult run = RunProcess({KESTOR_BINARY, Report(n).filename().string()},
                                         sandbox_.Environment(), sandbox_.WorkDir());
    ASSERT_EQ(run.exitCode, 0) << "print " << n << ": " << run.err;
    ASSERT_EQ(run.err, "") << "print " << n;
    ASSERT_FALSE(fs::exists(Report(n))) << "print " << n;
    if (n < 10) firstPeak = std::max(firstPeak, run.maxRssKb);
    if (n >= kPrints - 10) lastPeak = std::max(lastPeak, run.maxRssKb);
  }
  ExpectEachPrintedOnce(kPrints);
  std::cout << "peak RSS of the first ten prints " << firstPeak << " KB, of the last ten "
            << lastPeak << " KB\n";
  EXPECT_LT(lastPeak, firstPeak + 2048);
}

}  // namespace
}  // namespace kestor::test

// A thousand batch prints in one process, as the batch program makes them, through the private
// scheduler: all arrive, and the process's descriptors and memory stay where the first prints
// left them. Under the sanitizers LeakSanitizer checks what is left at exit besides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "dialog_fixture.h"
#include "platform/cups/cups_printer.h"
#include "sandbox_environment.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class BatchPrintLoopTest : public DialogTest {
 protected:
  // One batch print of a fresh report; false (with the failure added) when it did not print.
  bool PrintOnce(int n) {
    const std::string name = "R" + std::to_string(n) + ".TXT";
    std::ofstream(dir.Path() / name, std::ios::binary)
        << "print " << n << "\r\n\x8f\xe0\xa8\xa2\xa5\xe2\r\n";
    const StartupResult start = RunStartup(batchRun, {name, "", ""});
    EXPECT_EQ(start.outcome, StartupOutcome::kPrinted) << n;
    EXPECT_FALSE(start.error) << n;
    EXPECT_FALSE(fs::exists(dir.Path() / name)) << n;
    return start.outcome == StartupOutcome::kPrinted && !start.error;
  }

  // The batch program's own printer, without Qt.
  platform::CupsPrinter batchPrinter;
  RunState batchRun{batchPrinter};
};

TEST_F(BatchPrintLoopTest, AThousandPrintsLeakNoDescriptorsAndNoMemory) {
  constexpr int kWarmUp = 50;
  constexpr int kPrints = 1000;
  const std::size_t before = Sandbox().StoredJobs().size();
  for (int n = 0; n < kWarmUp; ++n) ASSERT_TRUE(PrintOnce(n));
  const std::size_t fds = OpenDescriptors();
  const long resident = ResidentKb();
  for (int n = kWarmUp; n < kPrints; ++n) ASSERT_TRUE(PrintOnce(n));
  std::cout << "after " << kWarmUp << " prints: " << fds << " descriptors, " << resident
            << " KB resident; after " << kPrints << ": " << OpenDescriptors() << ", "
            << ResidentKb() << " KB\n";
  EXPECT_EQ(OpenDescriptors(), fds);
#if !defined(__SANITIZE_ADDRESS__)
  // Freed memory is held back on purpose under AddressSanitizer; elsewhere it must be reused.
  EXPECT_LT(ResidentKb(), resident + 4 * 1024);
#endif
  EXPECT_EQ(Sandbox().WaitForJobs(before + kPrints, std::chrono::seconds(300)).size(),
            before + kPrints);
}

}  // namespace

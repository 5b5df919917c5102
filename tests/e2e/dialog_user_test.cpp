// The main dialog used as a person would, on a real X server: type a file name, print, pick an
// orientation, save and quit.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "support/cups_sandbox.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

class DialogUserTest : public ::testing::Test {
 protected:
  EnvMap XEnvironment() const {
    EnvMap env = sandbox_.Environment();
    env["DISPLAY"] = display_.Name();
    return env;
  }
  ProcessResult X(const std::vector<std::string>& argv) const {
    return RunProcess(argv, XEnvironment(), sandbox_.WorkDir(), 10s);
  }
  // The window id of the visible window titled `title`, waiting for it to come up.
  std::string WaitForWindow(const std::string& title) const {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const ProcessResult found = X({"xdotool", "search", "--onlyvisible", "--name", title});
      if (found.exitCode == 0 && !found.out.empty())
        return found.out.substr(0, found.out.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }
  // A click at a place of the window in its designed 96-dpi pixels (the display is 96 dpi).
  void Click(const std::string& window, int x, int y) const {
    const ProcessResult r = X({"xdotool", "mousemove", "--window", window, std::to_string(x),
                               std::to_string(y), "click", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::this_thread::sleep_for(200ms);
  }

  CupsSandbox sandbox_;
  XvfbDisplay display_;
};

TEST_F(DialogUserTest, TypedFileIsPrintedAndTheChosenOrientationSaved) {
  std::ofstream(sandbox_.WorkDir() / "REPORT.TXT", std::ios::binary)
      << "\x8f\xe0\xa8\xa2\xa5\xe2\r\n";
  std::future<ProcessResult> kestor = std::async(std::launch::async, [this] {
    return RunProcess({KESTOR_BINARY}, XEnvironment(), sandbox_.WorkDir(), 60s);
  });
  const std::string window = WaitForWindow("Печать из \"ЛУДАРа\"");
  ASSERT_FALSE(window.empty()) << "the dialog did not appear";
  const ProcessResult name = X({"xdotool", "getwindowname", window});
  EXPECT_EQ(name.out, "Печать из \"ЛУДАРа\"\n") << "the caption is exact and whole";

  Click(window, 128, 175);  // the file field
  EXPECT_EQ(X({"xdotool", "type", "--delay", "20", "REPORT.TXT"}).exitCode, 0);
  std::this_thread::sleep_for(200ms);
  Click(window, 104, 212);  // "Печать"
  const auto jobs = sandbox_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(PdfText(jobs[0]).find("Привет"), std::string::npos);
  EXPECT_TRUE(fs::exists(sandbox_.WorkDir() / "REPORT.TXT")) << "a print from the dialog keeps it";

  Click(window, 106, 77);   // " пейзаж"
  Click(window, 172, 140);  // "запись"
  ASSERT_EQ(kestor.wait_for(20s), std::future_status::ready) << "the program did not end";
  const ProcessResult run = kestor.get();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string saved = ReadFile(sandbox_.WorkDir() / "KESTOR.SES");
  ASSERT_EQ(saved.size(), 104u);
  EXPECT_EQ(saved[56], 1) << "landscape";
  EXPECT_EQ(saved.substr(0, 12), std::string("\x0b") + "Courier New");
}

}  // namespace
}  // namespace kestor::test

// The desktop entries' command lines, as a desktop runs them, never print or delete a file: with a
// working default printer, "open with" and the menu entry open the dialog (here without a display,
// so it says so and ends), and every file stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"

namespace {

using kestor::test::CupsSandbox;
using kestor::test::ProcessResult;
using kestor::test::RunProcess;
namespace fs = std::filesystem;

// The Exec line's words of an installed desktop entry, with %f given `file` or, when it is
// empty, dropped as a desktop does for a launch without a file.
std::vector<std::string> ExecWords(const std::string& entry, const std::string& file) {
  std::ifstream in(fs::path(KESTOR_SOURCE_DIR) / "packaging" / entry);
  std::string line;
  while (std::getline(in, line) && line.rfind("Exec=", 0) != 0) {
  }
  std::istringstream words(line.substr(5));
  std::vector<std::string> argv;
  for (std::string word; words >> word;) {
    if (word == "kestor") {
      argv.push_back(KESTOR_BINARY);
    } else if (word == "%f") {
      if (!file.empty()) argv.push_back(file);
    } else {
      argv.push_back(word);
    }
  }
  return argv;
}

TEST(DesktopEntryTest, LaunchesOpenTheDialogAndNeverPrintOrDelete) {
  CupsSandbox sandbox;
  const fs::path dir = sandbox.WorkDir();
  // A report, and files named like the words a launch without a file could leave.
  for (const char* name : {"REPORT.TXT", "MENU"}) {
    std::ofstream(dir / name, std::ios::binary) << "\x8f\xe0\xa8\xa2\xa5\xe2\r\n";
  }
  struct Case {
    const char* entry;
    std::string file;
  } const cases[] = {
      {"kestor-open.desktop", (dir / "REPORT.TXT").string()},
      {"kestor-open.desktop", ""},
      {"kestor.desktop", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> argv = ExecWords(c.entry, c.file);
    SCOPED_TRACE(std::string(c.entry) + " with file '" + c.file + "'");
    ASSERT_GE(argv.size(), 1u);
    const ProcessResult run = RunProcess(argv, sandbox.Environment(), dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("needs a display"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(dir / "REPORT.TXT"));
    EXPECT_TRUE(fs::exists(dir / "MENU"));
  }
  EXPECT_TRUE(sandbox.SchedulerJobs().empty()) << sandbox.Diagnostics();
}

}  // namespace

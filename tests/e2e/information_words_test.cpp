// kestor --help and --version: answered on standard output with exit code 0, with no display, no
// scheduler and no printer; the same words in other letter cases stay report file names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/cups_sandbox.h"

namespace {

using kestor::test::EnvMap;
using kestor::test::ProcessResult;
using kestor::test::RunProcess;
namespace fs = std::filesystem;

class InformationWordsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestor-info-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // No display and a scheduler that is not there: neither may be needed.
    env_ = kestor::test::CurrentEnvironment();
    env_.erase("DISPLAY");
    env_.erase("WAYLAND_DISPLAY");
    env_.erase("LPDEST");
    env_.erase("PRINTER");
    env_["CUPS_SERVER"] = (dir_ / "no-scheduler.sock").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  ProcessResult Run(const std::string& word) const {
    return RunProcess({KESTOR_BINARY, word}, env_, dir_, std::chrono::seconds(30));
  }

  fs::path dir_;
  EnvMap env_;
};

TEST_F(InformationWordsTest, HelpAndVersionAnswerOnStandardOutputAndExitZero) {
  const ProcessResult help = Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: kestor FILE [SIZE] [L|P]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("KESTOR.SES"), std::string::npos);

  const ProcessResult version = Run("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, "kestor " KESTOR_VERSION "\n");
}

// Only the exact words are answered; a report of such a name still prints (here: the dialog is
// needed, since there is no printer, and no display lets it open). Neither run touches the file.
TEST_F(InformationWordsTest, OtherLetterCasesKeepTheirMeaningAsFileNames) {
  for (const std::string word : {"--HELP", "--Version"}) {
    std::ofstream(dir_ / word) << "report\r\n";
    const ProcessResult run = Run(word);
    EXPECT_EQ(run.exitCode, 0) << word;
    EXPECT_EQ(run.out, "") << word;
    EXPECT_NE(run.err.find("kestor: "), std::string::npos) << word;
    EXPECT_TRUE(fs::exists(dir_ / word)) << word << ": a report that was not printed stays";
  }
}

}  // namespace

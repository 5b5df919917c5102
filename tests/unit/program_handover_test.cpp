// The hand-over to the dialog program: where it is found, and a batch print error reaches it once
// and goes no further.
#include "platform/program_handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

namespace {

TEST(ProgramHandoverTest, HandedOverErrorIsTakenOutOfTheEnvironment) {
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR", "Printer selected is not valid", 1), 0);
  EXPECT_EQ(platform::TakeHandedOverPrintError(), "Printer selected is not valid");
  EXPECT_EQ(std::getenv("KESTOR_BATCH_PRINT_ERROR"), nullptr) << "no child may inherit it";
  EXPECT_EQ(platform::TakeHandedOverPrintError(), std::nullopt);

  // An error without a message is still an error.
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR", "", 1), 0);
  EXPECT_EQ(platform::TakeHandedOverPrintError(), "");
}

// A build folder has both programs side by side; an installed batch program in PREFIX/bin finds
// the dialog program in the package's private PREFIX/libexec/kestor.
TEST(ProgramHandoverTest, DialogProgramIsBesideInABuildFolderElseInTheInstalledFolder) {
  const TempDir prefix;
  const std::filesystem::path bin = prefix.Path() / "bin";
  std::filesystem::create_directories(bin);
  EXPECT_EQ(platform::DialogProgramFor(bin),
            prefix.Path() / "libexec" / "kestor" / "kestor-dialog");

  prefix.Write("bin/kestor-dialog", "");
  EXPECT_EQ(platform::DialogProgramFor(bin), bin / "kestor-dialog");
}

}  // namespace

// The hand-over to the dialog program: where it is found, and a batch print error reaches it once
// and goes no further.
#include "platform/posix/program_handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

TEST(ProgramHandoverTest, HandedOverErrorIsTakenOutOfTheEnvironment) {
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR", "Printer selected is not valid", 1), 0);
  std::optional<Exception> error = platform::TakeHandedOverPrintError();
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->what(), "Printer selected is not valid");
  EXPECT_EQ(error->Detail(), "");
  EXPECT_EQ(std::getenv("KESTOR_BATCH_PRINT_ERROR"), nullptr) << "no child may inherit it";
  EXPECT_EQ(platform::TakeHandedOverPrintError(), std::nullopt);

  // An error without a message is still an error.
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR", "", 1), 0);
  error = platform::TakeHandedOverPrintError();
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->what(), "");
}

// The spooler's reason behind a fixed message travels with it, for standard error, and goes no
// further either.
TEST(ProgramHandoverTest, DetailTravelsWithTheMessage) {
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR", "Printer selected is not valid", 1), 0);
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR_DETAIL", "destination \"x\": gone", 1), 0);
  const std::optional<Exception> error = platform::TakeHandedOverPrintError();
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->what(), "Printer selected is not valid");
  EXPECT_EQ(error->Detail(), "destination \"x\": gone");
  EXPECT_EQ(std::getenv("KESTOR_BATCH_PRINT_ERROR_DETAIL"), nullptr);

  // A detail left without its message is no error.
  ASSERT_EQ(::setenv("KESTOR_BATCH_PRINT_ERROR_DETAIL", "stale", 1), 0);
  EXPECT_EQ(platform::TakeHandedOverPrintError(), std::nullopt);
  EXPECT_EQ(std::getenv("KESTOR_BATCH_PRINT_ERROR_DETAIL"), nullptr);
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

// Whoever waits for kestor to be done with a report learns it from the descriptor's end, before
// the dialog program starts; the variable goes too, so the dialog program never sees it.
TEST(ProgramHandoverTest, DoneDescriptorIsClosedAndForgotten) {
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  const std::string variable(platform::kDoneDescriptorVariable);
  ASSERT_EQ(::setenv(variable.c_str(), std::to_string(done[1]).c_str(), 1), 0);
  platform::CloseDoneDescriptor();
  char byte = 0;
  EXPECT_EQ(::read(done[0], &byte, 1), 0) << "the writing end is closed";
  EXPECT_EQ(std::getenv(variable.c_str()), nullptr);
  ::close(done[0]);

  // Standard input, output and error are never taken for it.
  ASSERT_EQ(::setenv(variable.c_str(), "2", 1), 0);
  platform::CloseDoneDescriptor();
  EXPECT_NE(::fcntl(2, F_GETFD), -1);
  EXPECT_EQ(std::getenv(variable.c_str()), nullptr);
}

}  // namespace

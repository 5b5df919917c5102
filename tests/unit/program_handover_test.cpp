// The hand-over to the dialog program: a batch print error reaches it once and goes no further.
#include "platform/posix/program_handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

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

}  // namespace

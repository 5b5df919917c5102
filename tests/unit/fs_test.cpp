// The errors that failing file functions raise: the errno they stand for and their messages.
#include "platform/posix/fs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

#include "platform/exceptions.h"
#include "support/throws_message.h"

namespace {

struct ErrnoRow {
  const char* name;
  int err;
  int code;
  const char* message;
};
// Shown by its name in test listings.
void PrintTo(const ErrnoRow& row, std::ostream* os) { *os << row.name; }

const ErrnoRow kRows[] = {
    {"ENOENT", ENOENT, 2, "File not found"},
    {"ENOTDIR", ENOTDIR, 3, "Invalid filename"},
    {"ENAMETOOLONG", ENAMETOOLONG, 3, "Invalid filename"},
    {"EMFILE", EMFILE, 4, "Too many open files"},
    {"EACCES", EACCES, 5, "File access denied"},
    {"EISDIR", EISDIR, 5, "File access denied"},
    {"EROFS", EROFS, 5, "File access denied"},
    {"EIO", EIO, EIO, "I/O error 5"},
    {"ENOSPC", ENOSPC, ENOSPC, "I/O error 28"},
    {"ENETUNREACH", ENETUNREACH, ENETUNREACH, "I/O error 101"},
};

class InOutErrorTest : public ::testing::TestWithParam<ErrnoRow> {};

TEST_P(InOutErrorTest, ErrnoMapsToTheCodeAndMessageOfTheTable) {
  const ErrnoRow& row = GetParam();
  EXPECT_THROW_MSG_AND(platform::RaiseInOutError(row.err), EInOutError, row.message,
                       [&](const EInOutError& e) { return e.Code() == row.code; });
}

INSTANTIATE_TEST_SUITE_P(Errno, InOutErrorTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The errors that failing file functions raise: the errno they stand for and their messages.
#include "platform/posix/fs.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/exceptions.h"

namespace {

TEST(InOutErrorTest, ErrnoMapsToTheCodeAndMessageOfTheTable) {
  const struct {
    int err;
    int code;
    const char* message;
  } cases[] = {
      {ENOENT, 2, "File not found"},         {ENOTDIR, 3, "Invalid filename"},
      {ENAMETOOLONG, 3, "Invalid filename"}, {EMFILE, 4, "Too many open files"},
      {EACCES, 5, "File access denied"},     {EISDIR, 5, "File access denied"},
      {EROFS, 5, "File access denied"},      {EIO, EIO, "I/O error 5"},
      {ENOSPC, ENOSPC, "I/O error 28"},      {ENETUNREACH, ENETUNREACH, "I/O error 101"},
  };
  for (const auto& c : cases) {
    try {
      platform::RaiseInOutError(c.err);
      ADD_FAILURE() << "no error raised for errno " << c.err;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.err;
      EXPECT_STREQ(e.what(), c.message) << c.err;
    }
  }
}

}  // namespace

// A test-only preload library: the file named by KESTOR_TEST_VANISH is deleted just before the
// program opens it, so a test meets the moment between "the file is there" and "it is read".
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

void VanishIfNamed(const char* path) {
  const char* victim = std::getenv("KESTOR_TEST_VANISH");
  if (victim != nullptr && path != nullptr && std::strcmp(path, victim) == 0) ::unlink(path);
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  VanishIfNamed(path);
  static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  VanishIfNamed(path);
  static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
  return real(path, flags, mode);
}

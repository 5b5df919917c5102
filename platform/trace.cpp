// The support trace, switched on by KESTOR_TRACE.
#include "platform/trace.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace platform {

bool Tracing() {
  static const bool on = [] {
    const char* value = std::getenv("KESTOR_TRACE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  }();
  return on;
}

void Trace(std::string_view line) {
  if (!Tracing()) return;
  // One write per line, flushed, so that lines of the batch and the dialog program keep their
  // order on a shared standard error.
  std::cerr << "kestor: trace: " << line << std::endl;
}

}  // namespace platform

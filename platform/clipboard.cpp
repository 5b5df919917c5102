// The one clipboard object of the run.
#include "platform/clipboard.h"

#include <cassert>

namespace {
TClipboard* current = nullptr;  // not owned: the program's entry or a test owns it
}

TClipboard& Clipboard() {
  assert(current != nullptr);
  return *current;
}

void UseClipboard(TClipboard& clipboard) { current = &clipboard; }

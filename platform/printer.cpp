// The one printer object of the run.
#include "platform/printer.h"

#include <cassert>

namespace {
TPrinter* current = nullptr;  // not owned: the program's entry or a test owns it
}

TPrinter& Printer() {
  assert(current != nullptr);
  return *current;
}

void UsePrinter(TPrinter& printer) { current = &printer; }

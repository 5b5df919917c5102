// The application's error report on the desktop: the one place that catches what leaves an
// operation, and the error box it shows.
#pragma once

#include <exception>
#include <stdexcept>

namespace platform {

// Writes the report to standard error and, with a display, shows it in a modal error box
// captioned with the application title.
void ReportError(const std::exception& error);

// Runs an event handler or start-up step, reporting whatever error leaves it; the program goes on.
template <typename F>
void RunReported(F&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    ReportError(error);
  } catch (...) {
    // Nothing may unwind into Qt's event loop, whatever its type.
    ReportError(std::runtime_error("Unknown error"));
  }
}

}  // namespace platform

// The application's error report: the one place that catches what leaves an operation.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// The message as reported: a full stop is added when the last character comes after '.'.
std::string ReportedMessage(const std::string& message);

// The report's line on standard error, without "kestor: ": the reported message, then the
// error's detail (Exception::Detail) in parentheses where it has one.
std::string ReportedLine(const std::exception& error);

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

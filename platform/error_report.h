// The error report's rule: how an error's message and detail are given, in both programs.
#pragma once

#include <exception>
#include <string>

namespace platform {

// The message as reported: a full stop is added when the last character comes after '.'.
std::string ReportedMessage(const std::string& message);

// The report's line on standard error, without "kestor: ": the reported message, then the
// error's detail (Exception::Detail) in parentheses where it has one.
std::string ReportedLine(const std::exception& error);

}  // namespace platform

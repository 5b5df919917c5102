// The error classes that leave the program's operations and reach the application's error report.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// Base of every error the program raises; the message is UTF-8 text for the error report.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // `detail`: the system's own reason behind a fixed message (the spooler's words, the name it
  // did not find); it goes to standard error after the message, and under it in the error box.
  Exception(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}

  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// A file operation failed; Code() is the Windows-style code the message was chosen by.
class EInOutError : public Exception {
 public:
  EInOutError(int code, const std::string& message) : Exception(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// The printer refused or failed an operation.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

// A text that should have been a number was not.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

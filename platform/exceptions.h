// The error classes that leave the program's operations and reach the application's error report.
#pragma once

#include <stdexcept>
#include <string>

// Base of every error the program raises; the message is UTF-8 text for the error report.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

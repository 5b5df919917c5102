// The dialog program found from /proc/self/exe and started in place of this process.
#include "platform/program_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace platform {
namespace {

// The hand-over between kestor's own two programs; nothing else sets or reads it.
constexpr const char* kPrintErrorVariable = "KESTOR_BATCH_PRINT_ERROR";

}  // namespace

std::filesystem::path DialogProgramFor(const std::filesystem::path& selfFolder) {
  const std::filesystem::path beside = selfFolder / kDialogProgram;
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside;
  return (selfFolder / kInstalledDialogFolder / kDialogProgram).lexically_normal();
}

std::string RunDialogProgram(char** argv, const std::optional<std::string>& printError) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "the running program could not be found: " + error.message();
  const std::string dialog = DialogProgramFor(self.parent_path()).string();
  const std::string beside = (self.parent_path() / kDialogProgram).string();
  if (printError) {
    if (::setenv(kPrintErrorVariable, printError->c_str(), 1) != 0) {
      return std::string("the print error could not be handed over: ") + std::strerror(errno);
    }
  } else {
    ::unsetenv(kPrintErrorVariable);
  }
  // What this program wrote must come out before the dialog program's lines.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::execv(dialog.c_str(), argv);
  const int reason = errno;
  ::unsetenv(kPrintErrorVariable);
  std::string message = dialog + " could not be started: " + std::strerror(reason);
  if (dialog != beside) message += " (nor is it beside the program, at " + beside + ")";
  return message;
}

std::optional<std::string> TakeHandedOverPrintError() {
  const char* value = std::getenv(kPrintErrorVariable);
  if (value == nullptr) return std::nullopt;
  std::string message(value);
  ::unsetenv(kPrintErrorVariable);
  return message;
}

}  // namespace platform

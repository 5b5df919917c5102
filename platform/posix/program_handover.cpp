// The dialog program found from /proc/self/exe and started in place of this process.
#include "platform/posix/program_handover.h"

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
constexpr const char* kPrintErrorDetailVariable = "KESTOR_BATCH_PRINT_ERROR_DETAIL";

void ForgetPrintError() {
  ::unsetenv(kPrintErrorVariable);
  ::unsetenv(kPrintErrorDetailVariable);
}

}  // namespace

void CloseDoneDescriptor() {
  const std::string variable(kDoneDescriptorVariable);
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr) return;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(value, &end, 10);
  // Standard input, output and error are never the signal.
  if (errno == 0 && end != value && *end == '\0' && fd > 2 && fd < 65536) {
    ::close(static_cast<int>(fd));
  }
  ::unsetenv(variable.c_str());
}

std::filesystem::path DialogProgramFor(const std::filesystem::path& selfFolder) {
  const std::filesystem::path beside = selfFolder / kDialogProgram;
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside;
  return (selfFolder / kInstalledDialogFolder / kDialogProgram).lexically_normal();
}

std::string RunDialogProgram(char** argv, const std::optional<Exception>& printError) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "the running program could not be found: " + error.message();
  const std::string dialog = DialogProgramFor(self.parent_path()).string();
  const std::string beside = (self.parent_path() / kDialogProgram).string();
  ForgetPrintError();
  if (printError) {
    if (::setenv(kPrintErrorVariable, printError->what(), 1) != 0 ||
        (!printError->Detail().empty() &&
         ::setenv(kPrintErrorDetailVariable, printError->Detail().c_str(), 1) != 0)) {
      const int reason = errno;
      ForgetPrintError();
      return std::string("the print error could not be handed over: ") + std::strerror(reason);
    }
  }
  // The report is taken: whoever waits for that goes on while the dialog program runs.
  CloseDoneDescriptor();
  // What this program wrote must come out before the dialog program's lines.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::execv(dialog.c_str(), argv);
  const int reason = errno;
  ForgetPrintError();
  std::string message = dialog + " could not be started: " + std::strerror(reason);
  if (dialog != beside) message += " (nor is it beside the program, at " + beside + ")";
  return message;
}

std::optional<Exception> TakeHandedOverPrintError() {
  const char* value = std::getenv(kPrintErrorVariable);
  const char* detail = std::getenv(kPrintErrorDetailVariable);
  std::optional<Exception> error;
  if (value != nullptr) error.emplace(value, detail != nullptr ? detail : "");
  ForgetPrintError();
  return error;
}

}  // namespace platform

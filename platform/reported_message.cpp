// The message as the error report gives it, shared by both programs.
#include "platform/error_report.h"

namespace platform {

std::string ReportedMessage(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace platform

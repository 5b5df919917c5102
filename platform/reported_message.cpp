// The message as the error report gives it, shared by both programs.
#include "platform/error_report.h"
#include "platform/exceptions.h"

namespace platform {

std::string ReportedMessage(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string ReportedLine(const std::exception& error) {
  std::string line = ReportedMessage(error.what());
  const auto* own = dynamic_cast<const Exception*>(&error);
  if (own == nullptr || own->Detail().empty()) return line;
  std::string detail = own->Detail();
  if (detail.back() == '.') detail.pop_back();  // the line ends with the parenthesis
  return line + " (" + detail + ")";
}

}  // namespace platform

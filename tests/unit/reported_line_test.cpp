// The error report's line on standard error: the box's message, then the system's reason.
#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/error_report.h"
#include "platform/exceptions.h"
#include "support/row_name.h"

namespace {

// Checks the line the error report writes to standard error. ReportedLine gives the message as
// ReportedMessage finishes it, then the error's reason in parentheses, with the reason's own
// trailing full stop dropped. Each row stores an exception that is rethrown and caught as
// std::exception, so the program's errors and a plain std::runtime_error take the same path. An
// EPrinter with no reason and a runtime_error both give the finished message alone.
struct LineRow {
  const char* name;
  std::exception_ptr error;
  const char* line;
};
// Shown by its name in test listings.
void PrintTo(const LineRow& row, std::ostream* os) { *os << row.name; }

const LineRow kLineRows[] = {
    {"fixed message with the spooler's reason",
     std::make_exception_ptr(EPrinter("There is no default printer currently selected",
                                      "the print scheduler at /run/cups.sock does not answer: "
                                      "Connection refused")),
     "There is no default printer currently selected. (the print scheduler at /run/cups.sock "
     "does not answer: Connection refused)"},
    {"reason's own full stop is not doubled",
     std::make_exception_ptr(EPrinter("Printer selected is not valid", "No such queue.")),
     "Printer selected is not valid. (No such queue)"},
    {"no detail", std::make_exception_ptr(EPrinter("Printing in progress")),
     "Printing in progress."},
    {"not one of the program's errors", std::make_exception_ptr(std::runtime_error("x.")), "x."},
};

class ReportedLineTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(ReportedLineTest, DetailFollowsTheMessageWhichStaysAsTheBoxShowsIt) {
  const LineRow& row = GetParam();
  try {
    // Rethrowing and catching by reference keeps each row's own exception type, whether EPrinter
    // or runtime_error.
    std::rethrow_exception(row.error);
  } catch (const std::exception& e) {
    EXPECT_EQ(platform::ReportedLine(e), row.line);
    // The box shows the message alone.
    EXPECT_EQ(std::string(row.line).rfind(platform::ReportedMessage(e.what()), 0), 0u);
    // what() holds no parenthesis, so the reason stays out of the text the box shows.
    EXPECT_EQ(std::string(e.what()).find('('), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, ReportedLineTest, ::testing::ValuesIn(kLineRows),
                         kestor::test::ByRowName{});

}  // namespace

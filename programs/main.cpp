// The batch program's entry: start-up and the batch print without Qt; every other road goes on
// in the dialog program, which replaces this process.
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "platform/cups/cups_printer.h"
#include "platform/error_report.h"
#include "platform/exceptions.h"
#include "platform/posix/program_handover.h"
#include "programs/usage.h"
#include "settings/command_line.h"
#include "startup/run_state.h"
#include "startup/startup.h"

namespace {

// Returns only when the dialog program could not be started; the report file is kept then,
// and the DOS side still gets exit code 0. The run's own error (`startError`: the print's, or
// one start-up met before it) comes first on standard error, with its cause: no box will show it.
int HandOver(char** argv, const std::optional<Exception>& printError,
             const std::optional<Exception>& startError) {
  const std::string reason = platform::RunDialogProgram(argv, printError);
  if (startError) std::cerr << "kestor: " << platform::ReportedLine(*startError) << std::endl;
  std::cerr << "kestor: " << reason << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine words = ParseCommandLine(std::span<const char* const>(argv + 1, argc - 1));
  // Answered before any printer, scheduler or display is touched.
  if (AnswerInformationWord(words.fileName, std::cout)) return 0;
  // No printable file, or MENU: the dialog is the road, and only the dialog program has it.
  if (!TakesFileOver(words)) return HandOver(argv, std::nullopt, std::nullopt);

  platform::CupsPrinter printer;
  RunState run(printer);
  const StartupResult start = RunStartup(run, words);
  switch (start.outcome) {
    case StartupOutcome::kPrinted:
      return 0;
    case StartupOutcome::kPrintFailed:
      // The batch print's own error: handed over, to be reported instead of printing a second
      // time.
      return HandOver(argv, start.error, start.error);
    case StartupOutcome::kFailed:
      // A start-up error before the file was taken over (a bad size word) leaves BatchMode false,
      // and the dialog program meets it again by itself.
      return HandOver(argv, std::nullopt, start.error);
    case StartupOutcome::kQtDrawingNeeded:  // printed there from the start: nothing sent or read
    case StartupOutcome::kShowDialog:       // the file went before start-up took it over
      break;
  }
  return HandOver(argv, std::nullopt, std::nullopt);
}

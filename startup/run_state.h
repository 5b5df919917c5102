// The state of one run (the settings record, the batch flag, the printer) and the application
// object that each program's entry makes to own it.
#pragma once

#include <string>

#include "output/output_request.h"
#include "platform/printer.h"
#include "settings/settings.h"

// What start-up and the windows read and change; nothing below them reaches for it.
class RunState {
 public:
  explicit RunState(TPrinter& printer) : printer_(printer) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  TPrinter& Printer() const { return printer_; }

  // What an output operation on `fileName` is asked to do with this run's settings: the indent
  // in force now, and erasing the file afterwards when it is the report handed over for batch
  // printing. A file the user picks or types in the dialog is never erased.
  OutputRequest Request(const std::string& fileName) const {
    return {.fileName = fileName,
            .leftIndent = Settings.LeftIndent(),
            .eraseAfterwards = BatchMode && fileName == handedOverFile};
  }

  TSettingsRec Settings;
  // Set when start-up takes the command line's file over for batch printing; it stays set in
  // the dialog after that print failed, for the report handed over.
  bool BatchMode = false;
  // The report taken over (word 1, byte for byte as the dialog's field gave it); while BatchMode
  // is set, the one file that output erases once it has been read through.
  std::string handedOverFile;

 private:
  TPrinter& printer_;
};

namespace detail {
// A base of its own, so that the printer is made before the state that refers to it and goes
// after it.
template <typename PrinterType>
struct PrinterOwner {
  PrinterType ownedPrinter;
};
}  // namespace detail

// The application object of one program: the run's state with the printer of the program's kind.
template <typename PrinterType>
class Application final : private detail::PrinterOwner<PrinterType>, public RunState {
 public:
  Application() : RunState(this->ownedPrinter) {}
  PrinterType& OwnPrinter() { return this->ownedPrinter; }
};

// The state of one run: the settings record, the batch flag and the printer it works on.
#pragma once

#include <string>

#include "output/output_request.h"
#include "platform/printer.h"
#include "settings/settings.h"

// What start-up and the windows read and change; nothing below them reaches for it. Each
// program's entry owns its printer and makes this state on it after it, so the printer outlives it.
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

// Start-up: loading and applying the settings, and the decision between batch print and dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exceptions.h"
#include "settings/command_line.h"
#include "startup/run_state.h"

// What start-up and ApplySettings write into the main dialog.
class TSettingsView {
 public:
  virtual ~TSettingsView() = default;
  virtual void ShowFontName(std::string_view win1251Name) = 0;  // Edit1
  virtual void ShowFontSize(std::int32_t size) = 0;             // Edit2
  virtual void SelectOrientation(int itemIndex) = 0;            // RadioGroup1
  virtual void ApplyFileReadyRule() = 0;                        // Button4, Button7, Button8
  virtual void ShowLeftIndent(std::int32_t indent) = 0;         // Edit4
  virtual void SetFileName(const std::string& localName) = 0;   // Edit3
  virtual std::string FileName() const = 0;
};

// Pushes the run's settings to its printer and to the dialog, in its fixed order.
void ApplySettings(const RunState& run, TSettingsView& dialog);

// Fills the run's settings from KESTOR.SES or the defaults, applies the size and orientation
// words, and applies the result. Returns false when the size word rules batch use out ("MENU").
bool LoadSettings(RunState& run, const CommandLine& words, TSettingsView& dialog);

// The road a run takes after start-up, decided there once.
enum class StartupOutcome {
  kShowDialog,  // no report to take over (none named, none there, or MENU): the dialog opens
  kPrinted,     // the report taken over was printed and deleted: the run is done
  // The face is one only Qt draws: the batch program hands the run over, and the dialog program
  // prints it from the start; nothing was sent or read yet.
  kQtDrawingNeeded,
  // The report was taken over and not printed (no printer for it included): the dialog holds it,
  // and the error is the print's own, to report in its place.
  kPrintFailed,
  // An error before any report was taken over (a bad size word, no printer and no report); the
  // dialog program meets it again by itself.
  kFailed,
};

// The main dialog's creation handler: the start-up decision, and the batch print when it is one
// (kShowDialog or kPrinted). Errors leave it for the application's error report. `failedPrint`: the
// batch print of this run already failed with that error (in the program that handed the run over);
// it is raised in place of the print, so the file is never printed twice.
StartupOutcome FormCreate(RunState& run, const CommandLine& words, TSettingsView& dialog,
                          const std::optional<Exception>& failedPrint = std::nullopt);

// Whether start-up will take the file over for batch printing, unless an error stops it first.
bool TakesFileOver(const CommandLine& words);

// What start-up showed, kept for a dialog built only after start-up (batch use builds none).
class RecordedSettingsView final : public TSettingsView {
 public:
  void ShowFontName(std::string_view win1251Name) override { fontName = win1251Name; }
  void ShowFontSize(std::int32_t size) override { fontSize = size; }
  void SelectOrientation(int itemIndex) override { orientation = itemIndex; }
  void ApplyFileReadyRule() override {}
  void ShowLeftIndent(std::int32_t indent) override { leftIndent = indent; }
  void SetFileName(const std::string& localName) override { fileName = localName; }
  std::string FileName() const override { return fileName.value_or(std::string()); }

  std::optional<std::string> fontName;
  std::optional<std::int32_t> fontSize;
  std::optional<int> orientation;
  std::optional<std::int32_t> leftIndent;
  std::optional<std::string> fileName;
};

struct StartupResult {
  RecordedSettingsView shown;
  StartupOutcome outcome = StartupOutcome::kShowDialog;
  // What left start-up on the other roads, as the error report gives it: the message, and the
  // detail behind it.
  std::optional<Exception> error;
};

// FormCreate before any window exists: batch use then needs none, and no toolkit at all when the
// printer does not need one. Whatever leaves FormCreate is caught here and decides the road.
StartupResult RunStartup(RunState& run, const CommandLine& words,
                         const std::optional<Exception>& failedPrint = std::nullopt);

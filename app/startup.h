// Start-up: loading and applying the settings, and the decision between batch print and dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_line.h"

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

// Pushes Settings to the printer and the dialog, in its fixed order.
void ApplySettings(TSettingsView& dialog);

// Fills Settings from KESTOR.SES or the defaults, applies the size and orientation words, and
// applies the result.
void LoadSettings(const CommandLine& words, TSettingsView& dialog);

enum class StartupOutcome { kShowDialog, kPrinted };

// The main dialog's creation handler: the start-up decision, and the batch print when it is one.
// Errors leave it for the application's error report.
StartupOutcome FormCreate(const CommandLine& words, TSettingsView& dialog);

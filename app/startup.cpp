// Start-up decision, settings loading and ApplySettings.
#include "app/startup.h"

#include "app/settings.h"
#include "output/print_file.h"
#include "platform/exceptions.h"
#include "platform/fs.h"
#include "platform/printer.h"

void ApplySettings(TSettingsView& dialog) {
  TPrinter& printer = Printer();
  printer.SetFontName(Settings.FontName());
  dialog.ShowFontName(Settings.FontName());
  printer.SetFontSize(Settings.FontSize());
  dialog.ShowFontSize(Settings.FontSize());
  printer.SetFontStyle(Settings.FontStyle());
  printer.SetFontCharset(static_cast<std::uint8_t>(Settings.FontCharset() & 0xFF));
  printer.SetOrientation(Settings.Landscape() ? TPrinterOrientation::poLandscape
                                              : TPrinterOrientation::poPortrait);
  dialog.SelectOrientation(Settings.Landscape() ? 1 : 0);
  dialog.ApplyFileReadyRule();
  dialog.ShowLeftIndent(Settings.LeftIndent());
}

void LoadSettings(const CommandLine& words, TSettingsView& dialog) {
  ReadSettingsFile(kSettingsFileName, Settings);
  ApplySizeWord(words.sizeWord, Settings, BatchMode);
  ApplyOrientationWord(words.orientation, Settings);
  ApplySettings(dialog);
}

namespace {

// An error before the batch decision means no file was taken over, so the dialog must not
// consume the file named on the command line.
class BatchDecision {
 public:
  BatchDecision() = default;
  BatchDecision(const BatchDecision&) = delete;
  BatchDecision& operator=(const BatchDecision&) = delete;
  ~BatchDecision() {
    if (!made_) BatchMode = false;
  }
  void Made() { made_ = true; }

 private:
  bool made_ = false;
};

}  // namespace

StartupOutcome FormCreate(const CommandLine& words, TSettingsView& dialog,
                          const std::optional<std::string>& failedPrint) {
  BatchDecision decision;
  BatchMode = true;
  try {
    LoadSettings(words, dialog);
  } catch (...) {
    // What made the print fail (a scheduler gone) may fail the settings too; the print's own
    // error is the one the user must see.
    if (failedPrint) throw Exception(*failedPrint);
    throw;
  }
  dialog.SetFileName(words.fileName);
  const std::string name = dialog.FileName();
  BatchMode = BatchMode && platform::FileExists(name);
  decision.Made();
  // Raised even when the file has gone since: the failure is why it has.
  if (failedPrint) throw Exception(*failedPrint);
  if (!BatchMode) return StartupOutcome::kShowDialog;
  PrintFile(name);
  return StartupOutcome::kPrinted;
}

bool TakesFileOver(const CommandLine& words) {
  return UpperCaseAscii(words.sizeWord) != "MENU" && platform::FileExists(words.fileName);
}

StartupResult RunStartup(const CommandLine& words, const std::optional<std::string>& failedPrint) {
  StartupResult result;
  try {
    result.outcome = FormCreate(words, result.shown, failedPrint);
  } catch (...) {
    result.error = std::current_exception();
  }
  return result;
}

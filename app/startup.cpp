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
                          const std::optional<Exception>& failedPrint) {
  BatchDecision decision;
  BatchMode = true;
  LoadSettings(words, dialog);
  dialog.SetFileName(words.fileName);
  const std::string name = dialog.FileName();
  BatchMode = BatchMode && platform::FileExists(name);
  decision.Made();
  if (!BatchMode) return StartupOutcome::kShowDialog;
  if (failedPrint) throw Exception(*failedPrint);
  PrintFile(name);
  return StartupOutcome::kPrinted;
}

bool TakesFileOver(const CommandLine& words) {
  return UpperCaseAscii(words.sizeWord) != "MENU" && platform::FileExists(words.fileName);
}

StartupResult RunStartup(const CommandLine& words, const std::optional<Exception>& failedPrint) {
  StartupResult result;
  try {
    result.outcome = FormCreate(words, result.shown, failedPrint);
  } catch (...) {
    result.error = std::current_exception();
  }
  return result;
}

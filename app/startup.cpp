// Start-up decision, settings loading and ApplySettings.
#include "app/startup.h"

#include "output/print_file.h"
#include "platform/exceptions.h"
#include "platform/posix/fs.h"
#include "platform/printer.h"

void ApplySettings(const RunState& run, TSettingsView& dialog) {
  const TSettingsRec& settings = run.Settings;
  TPrinter& printer = run.Printer();
  printer.SetFontName(settings.FontName());
  dialog.ShowFontName(settings.FontName());
  printer.SetFontSize(settings.FontSize());
  dialog.ShowFontSize(settings.FontSize());
  printer.SetFontStyle(settings.FontStyle());
  printer.SetFontCharset(static_cast<std::uint8_t>(settings.FontCharset() & 0xFF));
  printer.SetOrientation(settings.Landscape() ? TPrinterOrientation::poLandscape
                                              : TPrinterOrientation::poPortrait);
  dialog.SelectOrientation(settings.Landscape() ? 1 : 0);
  dialog.ApplyFileReadyRule();
  dialog.ShowLeftIndent(settings.LeftIndent());
}

bool LoadSettings(RunState& run, const CommandLine& words, TSettingsView& dialog) {
  ReadSettingsFile(kSettingsFileName, run.Settings);
  bool batchAllowed = true;
  ApplySizeWord(words.sizeWord, run.Settings, batchAllowed);
  ApplyOrientationWord(words.orientation, run.Settings);
  ApplySettings(run, dialog);
  return batchAllowed;
}

StartupOutcome FormCreate(RunState& run, const CommandLine& words, TSettingsView& dialog,
                          const std::optional<Exception>& failedPrint) {
  // Until the decision is made no file is taken over: an error before it (a bad size word, no
  // printer) leaves the file named on the command line to the dialog, unconsumed.
  run.BatchMode = false;
  bool batchAllowed = false;
  try {
    batchAllowed = LoadSettings(run, words, dialog);
  } catch (...) {
    // What made the print fail (a scheduler gone) may fail the settings too; the print's own
    // error is the one the user must see.
    if (failedPrint) throw Exception(*failedPrint);
    throw;
  }
  dialog.SetFileName(words.fileName);
  const std::string name = dialog.FileName();
  run.BatchMode = batchAllowed && platform::FileExists(name);
  // Raised even when the file has gone since: the failure is why it has.
  if (failedPrint) throw Exception(*failedPrint);
  if (!run.BatchMode) return StartupOutcome::kShowDialog;
  PrintFile(run.Request(name), run.Printer());
  return StartupOutcome::kPrinted;
}

bool TakesFileOver(const CommandLine& words) {
  return UpperCaseAscii(words.sizeWord) != "MENU" && platform::FileExists(words.fileName);
}

StartupResult RunStartup(RunState& run, const CommandLine& words,
                         const std::optional<Exception>& failedPrint) {
  StartupResult result;
  try {
    result.outcome = FormCreate(run, words, result.shown, failedPrint);
  } catch (...) {
    result.error = std::current_exception();
  }
  return result;
}

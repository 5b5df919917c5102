// Start-up decision, settings loading and ApplySettings.
#include "startup/startup.h"

#include <exception>
#include <utility>

#include "output/print_file.h"
#include "platform/exceptions.h"
#include "platform/posix/fs.h"
#include "platform/printer.h"

void ApplySettings(const RunState& run, TSettingsView& dialog) {
  const TSettingsRec& settings = run.Settings;
  TPrinter& printer = run.Printer();
  printer.SetFont(settings.Font());
  dialog.ShowFontName(settings.FontName());
  dialog.ShowFontSize(settings.FontSize());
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

namespace {

// ApplySettings' dialog steps from the orientation on, for a run whose printer failed at the
// orientation: the dialog shows the run's settings all the same.
void ShowSettingsWithoutPrinter(const RunState& run, TSettingsView& dialog) {
  dialog.SelectOrientation(run.Settings.Landscape() ? 1 : 0);
  dialog.ApplyFileReadyRule();
  dialog.ShowLeftIndent(run.Settings.LeftIndent());
}

}  // namespace

StartupOutcome FormCreate(RunState& run, const CommandLine& words, TSettingsView& dialog,
                          const std::optional<Exception>& failedPrint) {
  // Until the decision is made no file is taken over: an error before it (a bad size word) leaves
  // the file named on the command line to the dialog, unconsumed.
  run.BatchMode = false;
  run.handedOverFile.clear();
  const bool reportHandedOver = TakesFileOver(words) || failedPrint.has_value();
  bool batchAllowed = false;
  std::exception_ptr printerMissing;
  try {
    batchAllowed = LoadSettings(run, words, dialog);
  } catch (const EPrinter&) {
    // No printer to apply the settings to (the scheduler down, no default queue): only the
    // orientation and what follows it were not reached. A report handed over is still the run's:
    // the dialog shows it with this run's words, so the user can mend the printer and print it.
    if (!reportHandedOver) throw;
    printerMissing = std::current_exception();
    batchAllowed = UpperCaseAscii(words.sizeWord) != "MENU";
    ShowSettingsWithoutPrinter(run, dialog);
  } catch (...) {
    // What made the print fail may fail the settings too; the print's own error is the one the
    // user must see.
    if (failedPrint) throw Exception(*failedPrint);
    throw;
  }
  dialog.SetFileName(words.fileName);
  const std::string name = dialog.FileName();
  run.BatchMode = batchAllowed && platform::FileExists(name);
  // Only this name is ever erased after output, however long the dialog runs.
  if (run.BatchMode) run.handedOverFile = name;
  // Raised even when the file has gone since: the failure is why it has.
  if (failedPrint) throw Exception(*failedPrint);
  if (printerMissing) std::rethrow_exception(printerMissing);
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
  // Once the report is taken over, what stops start-up stopped its print (no printer for it
  // included): the dialog reports it instead of printing the report a second time.
  const auto failed = [&](Exception error) {
    result.outcome = run.BatchMode ? StartupOutcome::kPrintFailed : StartupOutcome::kFailed;
    result.error = std::move(error);
  };
  try {
    result.outcome = FormCreate(run, words, result.shown, failedPrint);
  } catch (const platform::QtDrawingNeeded& needed) {
    result.outcome = StartupOutcome::kQtDrawingNeeded;
    result.error = Exception(needed.what());
  } catch (const Exception& error) {
    failed(error);
  } catch (const std::exception& error) {
    failed(Exception(error.what()));
  } catch (...) {
    failed(Exception("Unknown error"));
  }
  return result;
}

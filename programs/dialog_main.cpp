// The dialog program's entry: the printer, the run's state, its start-up decision and Form1.
// The batch program hands runs over to it whenever Qt is needed.
#include <QApplication>
#include <iostream>
#include <optional>

#include "platform/posix/program_handover.h"
#include "platform/qt/desktop.h"
#include "platform/qt/display.h"
#include "platform/qt/error_report.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_printer.h"
#include "settings/command_line.h"
#include "startup/run_state.h"
#include "startup/startup.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// WORKAROUND: without a desktop session (a DOS emulator on a server) Qt warns on every start that
// XDG_RUNTIME_DIR is not set; printing never uses that folder, and the line would only reach the
// DOS side's terminal as noise.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  qtDefaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // Taken first, so that nothing started from here inherits it.
  const std::optional<Exception> failedPrint = platform::TakeHandedOverPrintError();
  qtDefaultHandler = qInstallMessageHandler(FilterQtMessages);
  // Qt would take arguments such as -style for itself; the words belong to the DOS program.
  const CommandLine words = ParseCommandLine(std::span<const char* const>(argv + 1, argc - 1));
  platform::ChooseQtPlatform();

  // The application object is made only when a window, an error box or Qt's drawing needs it:
  // a batch print on the text canvas runs without the toolkit.
  int qtArgc = 1;
  std::optional<QApplication> app;
  const auto makeApplication = [&] {
    if (app) return;
    app.emplace(qtArgc, argv);
    platform::InstallQtTranslations();
  };

  platform::QtCupsPrinter printer;
  RunState run(printer);
  printer.SetApplicationMaker(makeApplication);

  // Nothing shows a window in batch use, so start-up runs before any is built.
  const StartupResult start = RunStartup(run, words, failedPrint);
  switch (start.outcome) {
    case StartupOutcome::kPrinted:
      return 0;
    case StartupOutcome::kPrintFailed:
    case StartupOutcome::kFailed:
    case StartupOutcome::kQtDrawingNeeded:  // not met here: this printer draws every face itself
      // The error box comes before the dialog, which then holds what start-up showed.
      makeApplication();
      platform::ReportError(*start.error);
      break;
    case StartupOutcome::kShowDialog:
      makeApplication();
      break;
  }

  TForm1 form1(run, printer, start.shown);
  if (!platform::CanShowWindows()) {
    std::cerr << "kestor: the settings dialog needs a display, and none could be opened"
              << std::endl;
    return 0;
  }
  TForm2 form2(printer);  // hidden until the first preview
  platform::QtClipboard clipboard;
  form1.ConnectOutputs(form2, clipboard);
  form1.show();
  QApplication::exec();
  return 0;
}

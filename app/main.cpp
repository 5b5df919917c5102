// Program entry: the application object, the printer, Form1 and its start-up decision.
#include <QApplication>
#include <iostream>
#include <vector>

#include "app/command_line.h"
#include "platform/display.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_printer.h"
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
  qtDefaultHandler = qInstallMessageHandler(FilterQtMessages);
  // Qt would take arguments such as -style for itself; the words belong to the DOS program.
  const CommandLine words = ParseCommandLine(std::span<const char* const>(argv + 1, argc - 1));
  platform::ChooseQtPlatform();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  platform::QtCupsPrinter printer;
  UsePrinter(printer);

  TForm1 form1(words);
  if (form1.BatchPrinted()) return 0;
  if (!platform::CanShowWindows()) {
    std::cerr << "kestor: the settings dialog needs a display, and none could be opened"
              << std::endl;
    return 0;
  }
  TForm2 form2(printer);  // hidden until the first preview
  UsePreviewWindow(form2);
  platform::QtClipboard clipboard;
  UseClipboard(clipboard);
  form1.show();
  QApplication::exec();
  return 0;
}

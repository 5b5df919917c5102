// PrintFile: the read loop feeding the printer text device inside one print job.
#include "output/print_file.h"

#include <algorithm>

#include "output/text_device.h"
#include "platform/printer.h"
#include "platform/win1251.h"
#include "text/read_loop.h"

const std::string& FilePrintJobTitle() {
  static const std::string title = platform::Utf8ToWin1251("печать для \"ЛУДАРа\"");
  return title;
}

int PrintedIndent(int leftIndent) { return std::clamp(leftIndent, 0, kMaxPrintedIndent); }

void PrintFile(const OutputRequest& request, TPrinter& printer) {
  printer.SetTitle(FilePrintJobTitle());
  PrinterTextDevice device(printer);
  device.Rewrite();
  const JobGuard job(printer);
  std::string indent;
  // A line too long to hold whole is written in parts; the indent comes before its first.
  bool lineBegun = false;
  const auto beginLine = [&] {
    if (!lineBegun && request.leftIndent > 0) device.Write(indent);
    lineBegun = true;
  };
  RunReadLoop(request.fileName, request.eraseAfterwards,
              {.afterOpen = [&] { indent.assign(PrintedIndent(request.leftIndent), ' '); },
               .handLine =
                   [&](std::string& line) {
                     beginLine();
                     device.WriteLn(line);
                     lineBegun = false;
                   },
               .beforeClose = [&] { device.Close(); },
               .handLinePart =
                   [&](std::string& part) {
                     beginLine();
                     device.Write(part);
                   }});
}

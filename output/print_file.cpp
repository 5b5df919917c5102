// PrintFile: the read loop feeding the printer text device inside one print job.
#include "output/print_file.h"

#include <algorithm>

#include "app/settings.h"
#include "output/text_device.h"
#include "platform/printer.h"
#include "platform/win1251.h"
#include "text/read_loop.h"

namespace {

// Cancels the job when the print stops before the device was closed, so the printer does not
// go on refusing later jobs as still printing.
class OpenJob {
 public:
  explicit OpenJob(TPrinter& printer) : printer_(printer) {}
  OpenJob(const OpenJob&) = delete;
  OpenJob& operator=(const OpenJob&) = delete;
  ~OpenJob() {
    if (open_) printer_.Abort();  // does nothing when the printer already dropped the job
  }
  void Ended() { open_ = false; }

 private:
  TPrinter& printer_;
  bool open_ = true;
};

}  // namespace

const std::string& FilePrintJobTitle() {
  static const std::string title = platform::Utf8ToWin1251("печать для \"ЛУДАРа\"");
  return title;
}

int PrintedIndent(int leftIndent) { return std::clamp(leftIndent, 0, kMaxPrintedIndent); }

void PrintFile(const std::string& fileName) {
  TPrinter& printer = Printer();
  printer.SetTitle(FilePrintJobTitle());
  PrinterTextDevice device(printer);
  device.Rewrite();
  OpenJob job(printer);
  std::string indent;
  RunReadLoop(fileName, BatchMode,
              {.afterOpen = [&] { indent.assign(PrintedIndent(Settings.LeftIndent()), ' '); },
               .handLine =
                   [&](std::string& line) {
                     if (Settings.LeftIndent() > 0) device.Write(indent);
                     device.WriteLn(line);
                   },
               .beforeClose =
                   [&] {
                     device.Close();
                     job.Ended();
                   }});
}

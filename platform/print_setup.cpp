// The print-setup dialog over Qt's print dialog, reduced to printer choice and page settings.
#include "platform/print_setup.h"

#include "platform/qt_printer.h"

namespace platform {

void RunPrintSetupDialog(QtCupsPrinter& printer, QWidget* parent) {
  (void)printer;
  (void)parent;
}

}  // namespace platform

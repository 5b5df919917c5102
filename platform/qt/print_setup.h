// The print-setup dialog: the user picks the destination and page settings of the current printer.
#pragma once

class QWidget;

namespace platform {

class QtCupsPrinter;

// Runs the modal print-setup dialog on the printer's destination. On OK the chosen destination,
// with its paper and orientation, becomes the printer's for the jobs that follow; on Cancel
// nothing changes. Raises EPrinter ("There is no default printer currently selected") without
// opening anything when no printer is installed.
void RunPrintSetupDialog(QtCupsPrinter& printer, QWidget* parent);

}  // namespace platform

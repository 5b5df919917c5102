// The print-setup dialog: the user picks the destination and page settings of the current printer.
#pragma once

class QWidget;

namespace platform {

class QtCupsPrinter;

// Runs the modal print-setup dialog on the printer's destination, above the preview. On OK the
// chosen destination, with its paper, orientation, copies and sides, or the PDF file chosen
// instead of a printer, becomes the printer's for the jobs that follow; on Cancel nothing
// changes. Without any printer the dialog still offers the PDF file. Only what the jobs then do
// is offered: no page range or set, order, collation, colour, pages per sheet or margins.
void RunPrintSetupDialog(QtCupsPrinter& printer, QWidget* parent);

}  // namespace platform

// The one printer object of the run.
#include "platform/printer.h"

#include "platform/run_instance.h"

TPrinter& Printer() { return RunInstance<TPrinter>::Get(); }
void UsePrinter(TPrinter& printer) { RunInstance<TPrinter>::Use(printer); }

// Printing a DOS text file as one job on the current printer.
#pragma once

#include <string>

#include "output/output_request.h"
#include "platform/printer.h"

// The job title under which every file print shows in the print queue (Windows-1251 bytes).
const std::string& FilePrintJobTitle();

// Prints the requested file on `printer`, each converted line after the left indent; erases the
// file afterwards when asked, and only once the whole job was accepted.
void PrintFile(const OutputRequest& request, TPrinter& printer);

// The number of indent spaces actually written for an indent setting: none for 0 or less, and
// never more than kMaxPrintedIndent, so a damaged setting cannot flood memory or paper.
inline constexpr int kMaxPrintedIndent = 255;
int PrintedIndent(int leftIndent);

// Printing a DOS text file as one job on the current printer.
#pragma once

#include <string>

// The job title under which every file print shows in the print queue (Windows-1251 bytes).
const std::string& FilePrintJobTitle();

// Prints the named file, each converted line after the left indent; deletes the file afterwards
// in batch use, and only once the whole job was accepted.
void PrintFile(const std::string& fileName);

// The number of indent spaces actually written for an indent setting: none for 0 or less, and
// never more than kMaxPrintedIndent, so a damaged setting cannot flood memory or paper.
inline constexpr int kMaxPrintedIndent = 255;
int PrintedIndent(int leftIndent);

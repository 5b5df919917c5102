// The texts of kestor --help and kestor --version.
#include "programs/usage.h"

#ifndef KESTOR_VERSION
#error "KESTOR_VERSION is set by the build from the project's version"
#endif

namespace {

constexpr std::string_view kUsage =
    "Usage: kestor FILE [SIZE] [L|P]\n"
    "       kestor FILE MENU\n"
    "       kestor\n"
    "       kestor --help | --version\n"
    "\n"
    "Prints FILE, a report in the DOS Cyrillic code page, on the default CUPS printer with the\n"
    "saved font, orientation and left indent, and deletes it once the spooler has accepted the\n"
    "whole job. Without a printable file, or with MENU, it opens the settings dialog instead.\n"
    "When that print fails, the dialog opens on FILE; printed from there once the printer is\n"
    "mended, FILE is deleted as the batch print would have done. Only FILE handed over so is\n"
    "ever deleted: a file chosen or typed in the dialog never is.\n"
    "\n"
    "  FILE   the report, absolute or relative to the current folder\n"
    "  SIZE   the font size in points for this run: a single 9, a word starting with 1 to 8,\n"
    "         or 0 followed by more characters (00, 05, 12); '.', 0 or any other word keeps\n"
    "         the saved size; 1x, 1.5 or a number beyond 2147483647 is an error, and nothing\n"
    "         is printed; MENU opens the dialog on FILE without printing\n"
    "  L|P    landscape or portrait for this run; anything else keeps the saved orientation\n"
    "\n"
    "Words 2 and 3 may be in any letter case; words after the third are ignored.\n"
    "The settings live in KESTOR.SES in the current folder, written only by the dialog.\n"
    "The exit code is always 0, also when printing failed; errors go to standard error, with\n"
    "their cause, and into an error box where there is a display.\n"
    "\n"
    "Environment: CUPS_SERVER (the scheduler), LPDEST or PRINTER (the printer instead of the\n"
    "default destination), DISPLAY or WAYLAND_DISPLAY (the dialog and error boxes; batch\n"
    "printing needs neither).\n"
    "\n"
    "See kestor(1).\n";

}  // namespace

bool AnswerInformationWord(std::string_view word1, std::ostream& out) {
  if (word1 == "--help") {
    out << kUsage;
  } else if (word1 == "--version") {
    out << "kestor " KESTOR_VERSION "\n";
  } else {
    return false;
  }
  out.flush();
  return true;
}

// RunReadLoop: the one order in which every output operation reads, converts and hands on a file.
#include "text/read_loop.h"

#include "text/dos_text_reader.h"
#include "text/dos_to_win.h"

void RunReadLoop(const std::string& name, bool eraseAfterwards, const ReadLoopSteps& steps) {
  DosTextReader reader;
  reader.OpenFile(name);
  if (steps.afterOpen) steps.afterOpen();
  // One string for every line: its storage grows to the longest line and is then reused.
  std::string line;
  // The end test follows the handing on, so even an empty file hands on one (empty) line.
  do {
    if (steps.handLinePart) {
      while (!reader.ReadLinePart(line, kLinePartSize)) {
        DosToWinStr(line);
        steps.handLinePart(line);
      }
    } else {
      reader.ReadLine(line);
    }
    DosToWinStr(line);
    if (steps.handLine) steps.handLine(line);
  } while (!reader.AtEnd());
  if (steps.beforeClose) steps.beforeClose();
  reader.CloseFile();
  // Any failure above has left by exception, so a file is only deleted once read to its end.
  if (eraseAfterwards) reader.EraseFile();
}

// CopyToClipboard: the read loop building the clipboard text, the clipboard touched around it.
#include "output/copy_to_clipboard.h"

#include "app/settings.h"
#include "platform/clipboard.h"
#include "text/read_loop.h"

void CopyToClipboard(const std::string& fileName) {
  TClipboard& clipboard = Clipboard();
  std::string text;
  RunReadLoop(fileName, BatchMode,
              {.afterOpen =
                   [&] {
                     // Only once the file is open: a file that cannot be read leaves the
                     // clipboard's earlier content alone.
                     clipboard.Clear();
                     text.clear();
                   },
               .handLine =
                   [&](std::string& line) {
                     text += line;
                     text += "\r\n";
                   },
               .beforeClose = [&] { clipboard.SetTextBuf(text); }});
}

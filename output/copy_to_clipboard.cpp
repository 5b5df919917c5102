// CopyToClipboard: the read loop building the clipboard text, the clipboard touched around it.
#include "output/copy_to_clipboard.h"

#include "text/read_loop.h"

void CopyToClipboard(const OutputRequest& request, TClipboard& clipboard) {
  std::string text;
  RunReadLoop(request.fileName, request.eraseAfterwards,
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

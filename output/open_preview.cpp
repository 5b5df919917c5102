// OpenPreview: the read loop building the preview text, handed to the preview window at the end.
#include "output/open_preview.h"

#include <string>

#include "output/print_file.h"
#include "text/read_loop.h"

void OpenPreview(const OutputRequest& request, const TextFont& font, TPreviewWindow& window) {
  std::string text;
  std::string indent;
  RunReadLoop(request.fileName, request.eraseAfterwards,
              {.afterOpen =
                   [&] {
                     text.clear();
                     // The same bound as the print's, so a damaged setting cannot flood memory.
                     indent.assign(static_cast<std::size_t>(PrintedIndent(request.leftIndent)),
                                   ' ');
                   },
               .handLine =
                   [&](std::string& line) {
                     text += indent;
                     text += line;
                     text += "\r\n";
                   },
               .beforeClose = {}});
  // Only a file read through, closed and (in batch use) deleted fills the window.
  window.LoadPreview(font, text);
}

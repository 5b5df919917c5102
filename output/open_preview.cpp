// OpenPreview: the read loop building the preview text, handed to the preview window at the end.
#include "output/open_preview.h"

#include "output/print_file.h"
#include "text/read_loop.h"

void OpenPreview(const OutputRequest& request, const TSettingsRec& fontSettings,
                 TPreviewWindow& window) {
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
  window.LoadPreview(fontSettings.FontName(), fontSettings.FontSize(), fontSettings.FontStyle(),
                     static_cast<std::uint8_t>(fontSettings.FontCharset() & 0xFF), text);
}

std::string PreviewPrintCaption(std::string_view textWithLfEnds) {
  std::string caption;
  caption.reserve(textWithLfEnds.size() + textWithLfEnds.size() / 16);
  std::size_t start = 0;
  while (start < textWithLfEnds.size()) {
    const std::size_t end = textWithLfEnds.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? textWithLfEnds.size() : end;
    caption.append(textWithLfEnds.substr(start, stop - start));
    caption += "\r\n";
    start = stop + 1;
  }
  return caption;
}

// OpenPreview: the read loop building the preview text, handed to the preview window at the end.
#include "output/open_preview.h"

#include "app/settings.h"
#include "output/print_file.h"
#include "platform/run_instance.h"
#include "text/read_loop.h"

TPreviewWindow& PreviewWindow() { return RunInstance<TPreviewWindow>::Get(); }
void UsePreviewWindow(TPreviewWindow& window) { RunInstance<TPreviewWindow>::Use(window); }

void OpenPreview(const std::string& fileName) {
  std::string text;
  std::string indent;
  RunReadLoop(fileName, BatchMode,
              {.afterOpen =
                   [&] {
                     text.clear();
                     // The same bound as the print's, so a damaged setting cannot flood memory.
                     indent.assign(static_cast<std::size_t>(PrintedIndent(Settings.LeftIndent())),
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
  PreviewWindow().LoadPreview(Settings.FontName(), Settings.FontSize(), Settings.FontStyle(),
                              static_cast<std::uint8_t>(Settings.FontCharset() & 0xFF), text);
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

// PreviewPrintCaption: the preview control's lines ended by CR LF.
#include "output/preview_caption.h"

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

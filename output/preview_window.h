// What the preview window offers the output operations.
#pragma once

#include <string>

#include "platform/printer.h"

class TPreviewWindow {
 public:
  virtual ~TPreviewWindow() = default;
  // Shows the window (an already visible one is left where and as it is), sets the text's font
  // (an empty face keeps the face) and replaces the whole text by `text` up to its first zero
  // byte. Texts are Windows-1251 bytes.
  virtual void LoadPreview(const TextFont& font, const std::string& text) = 0;
};

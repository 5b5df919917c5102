// Feeding the preview window with the converted, indented text of a DOS text file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/output_request.h"
#include "settings/settings.h"

// What the preview window offers the output operations.
class TPreviewWindow {
 public:
  virtual ~TPreviewWindow() = default;
  // Shows the window (an already visible one is left where and as it is), sets the text's font
  // (an empty face keeps the face) and replaces the whole text by `text` up to its first zero
  // byte. Texts are Windows-1251 bytes; `style` holds the settings' style bits.
  virtual void LoadPreview(std::string_view faceName, std::int32_t size, std::uint8_t style,
                           std::uint8_t charset, const std::string& text) = 0;
};

// Reads the requested file into one text, every converted line after the left indent and ended
// by CR LF; erases the file when asked; then loads the text into `window` in the font of
// `fontSettings`. A failure on the way leaves the window untouched.
void OpenPreview(const OutputRequest& request, const TSettingsRec& fontSettings,
                 TPreviewWindow& window);

// The text a preview print hands on as its caption: every line of the control's text (lines
// separated by LF, a last empty line not counted) followed by CR LF.
std::string PreviewPrintCaption(std::string_view textWithLfEnds);

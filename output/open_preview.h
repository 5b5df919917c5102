// Feeding the preview window with the converted, indented text of a DOS text file.
#pragma once

#include "output/output_request.h"
#include "output/preview_window.h"
#include "platform/printer.h"

// Reads the requested file into one text, every converted line after the left indent and ended
// by CR LF; erases the file when asked; then loads the text into `window` in `font`. A failure
// on the way leaves the window untouched.
void OpenPreview(const OutputRequest& request, const TextFont& font, TPreviewWindow& window);

// The text a print of the preview hands on as its caption.
#pragma once

#include <string>
#include <string_view>

// Every line of the control's text (lines separated by LF, a last empty line not counted)
// followed by CR LF.
std::string PreviewPrintCaption(std::string_view textWithLfEnds);

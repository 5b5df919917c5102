// Printing a control's plain text as the rich-text control printed it: laid out by the text
// engine over the whole printable area, page by page.
#pragma once

#include <string>

class QFont;
class QString;

namespace platform {

class QtCupsPrinter;

// Begins a job on the printer (named by the printer's title as it is now), then makes `caption`
// (Windows-1251 bytes) the printer's title, lays `text` out in `font` without margins and ends
// the job. An empty text prints one blank page. Raises EPrinter as BeginQtDoc and EndDoc do; a
// job that does not end is cancelled.
void PrintPlainText(QtCupsPrinter& printer, const QString& text, const QFont& font,
                    const std::string& caption);

}  // namespace platform

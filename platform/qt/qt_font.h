// The one way a font of the settings becomes a QFont, for the printer, the preview and the font
// dialog.
#pragma once

#include <QFont>

#include "platform/printer.h"

namespace platform {

// Which reading of a font a QFont follows.
enum class FontReading {
  // As the printer draws it, for the printer's canvas and the preview that shows its text: the
  // face cut to kMaxFaceLength, the drawn point size, and a fixed-pitch face where the face is
  // missing, as a report's columns need.
  kDrawn,
  // As the settings hold it, for the font dialog to start from: the whole face, the size only
  // when it is positive (Qt's default size otherwise), and no kind of face preferred, so that
  // the dialog shows the face the name itself finds.
  kStored,
};

// The QFont of `font` as `reading` says, with bold, italic, underline and strike-out from its
// style bits. The character set is left out: Qt fonts carry none. Here the face alone names the
// font, as Qt reads a face name (commas separate faces tried in turn).
QFont ToQFont(const TextFont& font, FontReading reading);
// The same on `base`, which keeps all that the font does not set, and its face when the font's
// face is empty; a face given is taken whole as one face.
QFont ToQFont(const TextFont& font, FontReading reading, QFont base);

}  // namespace platform

// The font dialog's two ends: the settings' font going in, the user's choice coming back.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <cstdint>
#include <optional>

class TSettingsRec;

namespace ui {

// The settings' face, size, style (and nothing of the character set, which Qt fonts lack), as
// they hold them.
QFont FontFromSettings(const TSettingsRec& settings);

// The Windows character set that stands for a writing system, where one does.
std::optional<std::uint8_t> CharsetOfWritingSystem(QFontDatabase::WritingSystem system);

// Stores the confirmed font: the face unless the user kept the one the dialog showed (so
// "Courier New", which fontconfig draws with Liberation Mono, is not renamed behind the user's
// back), cut to 40 characters; whole points; bold above weight 400, italic, underline,
// strike-out; the character set only when the user picked a writing system that has one.
void StoreChosenFont(const QFont& chosen, bool faceChanged,
                     std::optional<QFontDatabase::WritingSystem> pickedSystem,
                     TSettingsRec& settings);

}  // namespace ui

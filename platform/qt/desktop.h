// How the dialogs live on the desktop: above the preview, and in the user's language.
#pragma once

class QWidget;

namespace platform {

// Makes a dialog come up above the preview window, which is kept above all other windows, each
// time it is shown: a dialog that blocks both windows must never hide behind it.
void KeepAboveKeptWindows(QWidget& dialog);

// Loads Qt's own translations (the buttons and texts of the file, font and print dialogs and of
// the error box) for the user's locale, when the system has them; call once the application
// object exists.
void InstallQtTranslations();

}  // namespace platform

// Dialogs kept above the preview, and Qt's own translations for the user's locale.
#include "platform/qt/desktop.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include "platform/trace.h"

namespace platform {

void KeepAboveKeptWindows(QWidget& dialog) {
  // A dialog transient for the main dialog stays in that window's layer, below a window kept
  // above the others; in the layer above, the newest window comes up on top.
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

void InstallQtTranslations() {
  auto* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // "qtbase" holds the texts of the dialogs and standard buttons; the locale comes from
  // LC_ALL, LC_MESSAGES or LANG, as for every program of the desktop.
  auto* translator = new QTranslator(application);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    QCoreApplication::installTranslator(translator);
    Trace("Qt's translations: " + translator->filePath().toStdString());
  } else {
    Trace("Qt's translations: none for " + QLocale().name().toStdString() + " in " +
          folder.toStdString());
    delete translator;
  }
}

}  // namespace platform

// Dialogs kept above the preview, and Qt's own translations for the user's locale.
#include "platform/qt/desktop.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include "platform/trace.h"

namespace platform {

namespace {

// The window kept above the others that is shown now, other than `dialog`; null when none is.
QWidget* KeptWindow(const QWidget& dialog) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != &dialog && window->isVisible() &&
        window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      return window;
    }
  }
  return nullptr;
}

// Makes the dialog a transient of the kept window each time it is about to be shown.
class TransientOfKeptWindow final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && dialog->windowHandle() != nullptr) {
      const QWidget* kept = KeptWindow(*dialog);
      if (kept != nullptr && kept->windowHandle() != nullptr) {
        dialog->windowHandle()->setTransientParent(kept->windowHandle());
      }
    }
    return false;
  }
};

}  // namespace

void KeepAboveKeptWindows(QWidget& dialog) {
  // WORKAROUND: a window manager keeps a dialog in the layer of the window it is transient for
  // (openbox does), and Qt makes it transient for its parent: a dialog of the main dialog stays
  // below the preview, which is in the layer above, whatever the dialog's own hints. Made
  // transient for the preview when that is shown (before the dialog maps, as the window manager
  // reads it then), it comes up in the preview's layer, above it.
  dialog.installEventFilter(new TransientOfKeptWindow(&dialog));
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

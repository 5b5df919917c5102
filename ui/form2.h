// The preview window Form2: the converted text in the settings' font, its print and print setup.
#pragma once

#include <QWidget>

#include "output/preview_window.h"

class QPlainTextEdit;
class QPushButton;

namespace platform {
class QtCupsPrinter;
}

class TForm2 final : public QWidget, public TPreviewWindow {
  Q_OBJECT

 public:
  // Builds the window hidden, at its designed place and size; it prints on `printer`.
  explicit TForm2(platform::QtCupsPrinter& printer, QWidget* parent = nullptr);

  // TPreviewWindow
  void LoadPreview(const TextFont& font, const std::string& text) override;

  QPlainTextEdit* RichEdit1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormResize();
  void BitBtn2Click();
  void BitBtn1Click();

  platform::QtCupsPrinter& printer_;
};

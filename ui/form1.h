// The main dialog Form1: the settings display, the file field, the commands and the two panels.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "startup/startup.h"

class QButtonGroup;
class QFileDialog;
class QFontDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TClipboard;
class TPreviewWindow;

namespace platform {
class QtCupsPrinter;
}

namespace ui {
class ImageBox;
}

class TForm1 final : public QWidget, public TSettingsView {
  Q_OBJECT

 public:
  // Builds the controls at their designed places and shows what start-up, run before any
  // window, left in them (`shown`). The form reads and changes `run` and prints on `printer`, the
  // run's own, for as long as it lives.
  TForm1(RunState& run, platform::QtCupsPrinter& printer, const RecordedSettingsView& shown,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // Where the clipboard and preview buttons send the text; made after the form, before it shows.
  void ConnectOutputs(TPreviewWindow& previewWindow, TClipboard& clipboard);

  // TSettingsView
  void ShowFontName(std::string_view win1251Name) override;
  void ShowFontSize(std::int32_t size) override;
  void SelectOrientation(int itemIndex) override;
  void ApplyFileReadyRule() override;
  void ShowLeftIndent(std::int32_t indent) override;
  void SetFileName(const std::string& localName) override;
  std::string FileName() const override;

  // The components, in their declared order. The dialogs are made on first use, so a batch
  // print never pays for them.
  QPushButton* Button3 = nullptr;
  QFontDialog* FontDialog1();
  QPushButton* Button1 = nullptr;
  ui::ImageBox* Image1 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QPushButton* Button4 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QFileDialog* OpenDialog1();
  QPushButton* Button5 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QTextEdit* Memo1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QTextEdit* Memo2 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Button6 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;
  QFrame* Panel1 = nullptr;

  // The orientation group's items: " портрет" (0) and " пейзаж" (1).
  QButtonGroup* RadioGroup1Items() const { return orientationItems_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void SetTabOrder();

  void Button1Click();
  void Button3Click();
  void RadioGroup1Click();
  void Button4Click();
  void Edit3Change();
  void Button5Click();
  void Memo1Change();
  void BitBtn1Click();
  void Image1Click();
  void Edit4Change();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  int RadioGroup1Index() const;

  RunState& run_;
  platform::QtCupsPrinter& printer_;
  TPreviewWindow* previewWindow_ = nullptr;
  TClipboard* clipboard_ = nullptr;
  QButtonGroup* orientationItems_ = nullptr;
  QFontDialog* fontDialog_ = nullptr;  // children of the form, made on first use
  QFileDialog* openDialog_ = nullptr;
  bool centred_ = false;
  std::string fileNameBytes_;  // the file name last set, byte for byte
  QString fileNameShown_;      // and the text Edit3 showed for it
};

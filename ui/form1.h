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

  // The components, in their declared order, each with its caption or what it shows. The dialogs
  // are made on first use, so a batch print never pays for them.
  QPushButton* Button3 = nullptr;  // «запись»
  QFontDialog* FontDialog1();
  QPushButton* Button1 = nullptr;    // «шрифт»
  ui::ImageBox* Image1 = nullptr;    // the logo
  QGroupBox* RadioGroup1 = nullptr;  // «расположение листа»
  QPushButton* Button4 = nullptr;    // «Печать»
  QLineEdit* Edit1 = nullptr;        // the font's face
  QLineEdit* Edit2 = nullptr;        // the font's size
  QFileDialog* OpenDialog1();
  QPushButton* Button5 = nullptr;  // «файл»
  QLineEdit* Edit3 = nullptr;      // the file name
  QTextEdit* Memo1 = nullptr;      // the help text
  QPushButton* BitBtn1 = nullptr;  // «?»
  QTextEdit* Memo2 = nullptr;      // the information text
  QLineEdit* Edit4 = nullptr;      // the left indent
  QLabel* Label1 = nullptr;        // «отступ»
  QPushButton* Button6 = nullptr;  // «принтер...»
  QLabel* Label2 = nullptr;        // «слева»
  QPushButton* Button7 = nullptr;  // «В буфер»
  QPushButton* Button8 = nullptr;  // «Просмотр»
  QFrame* Panel1 = nullptr;        // the face under the three command buttons

  // The orientation group's items: " портрет" (0) and " пейзаж" (1).
  QButtonGroup* RadioGroup1Items() const { return orientationItems_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void SetTabOrder();

  // Connects a control's signal to its handler through the error report: whatever error leaves
  // the handler is reported, and the dialog goes on. The handler takes the signal's arguments or
  // none of them.
  template <typename Control, typename Signal, typename... Args>
  void ConnectHandler(Control* control, Signal signal, void (TForm1::*handler)(Args...));

  void Button1Click();
  void Button3Click();
  void RadioGroup1Click();
  void RadioGroup1Toggled(int item, bool checked);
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

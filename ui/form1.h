// The main dialog Form1: the settings display, the file field and the output buttons.
#pragma once

#include <QWidget>

#include "app/command_line.h"
#include "app/startup.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm1 final : public QWidget, public TSettingsView {
  Q_OBJECT

 public:
  // Builds the controls at their designed places, then runs the start-up decision.
  explicit TForm1(const CommandLine& words, QWidget* parent = nullptr);
  // Builds the controls and shows what a start-up run before any window showed.
  explicit TForm1(const StartupResult& start, QWidget* parent = nullptr);

  // True when start-up printed the file handed over and the program is to end.
  bool BatchPrinted() const { return outcome_ == StartupOutcome::kPrinted; }

  // TSettingsView
  void ShowFontName(std::string_view win1251Name) override;
  void ShowFontSize(std::int32_t size) override;
  void SelectOrientation(int itemIndex) override;
  void ApplyFileReadyRule() override;
  void ShowLeftIndent(std::int32_t indent) override;
  void SetFileName(const std::string& localName) override;
  std::string FileName() const override;

  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;

 private:
  void BuildControls();
  void RadioGroup1Click();
  void Button4Click();
  void Edit3Change();
  int RadioGroup1Index() const;

  QButtonGroup* orientationItems_ = nullptr;
  StartupOutcome outcome_ = StartupOutcome::kShowDialog;
};

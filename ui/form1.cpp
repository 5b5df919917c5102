// Form1: its controls at the designed places and the handlers start-up relies on.
#include "ui/form1.h"

#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/settings.h"
#include "output/print_file.h"
#include "platform/error_report.h"
#include "platform/fs.h"
#include "platform/qt_text.h"

namespace {

QLineEdit* MakeEdit(QWidget* parent, QRect geometry, bool readOnly, bool frame) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(geometry);
  edit->setReadOnly(readOnly);
  edit->setFrame(frame);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* caption, QRect geometry) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setGeometry(geometry);
  return button;
}

void SetTextIfChanged(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

}  // namespace

TForm1::TForm1(const CommandLine& words, QWidget* parent) : QWidget(parent) {
  BuildControls();
  platform::RunReported([&] { outcome_ = FormCreate(words, *this); });
}

TForm1::TForm1(const StartupResult& start, QWidget* parent) : QWidget(parent) {
  BuildControls();
  outcome_ = start.outcome;
  const RecordedSettingsView& shown = start.shown;
  if (shown.fontName) ShowFontName(*shown.fontName);
  if (shown.fontSize) ShowFontSize(*shown.fontSize);
  if (shown.orientation) {
    // Start-up already applied this orientation; showing it must not apply it again.
    const QSignalBlocker quiet(orientationItems_);
    orientationItems_->button(*shown.orientation)->setChecked(true);
  }
  if (shown.leftIndent) ShowLeftIndent(*shown.leftIndent);
  if (shown.fileName) SetFileName(*shown.fileName);
  ApplyFileReadyRule();
}

void TForm1::BuildControls() {
  setWindowTitle(QString::fromUtf8("Печать из \"ЛУДАРа\""));
  setFixedSize(207, 231);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  RadioGroup1 = new QGroupBox(QString::fromUtf8("расположение листа"), this);
  RadioGroup1->setGeometry(78, 32, 123, 57);
  orientationItems_ = new QButtonGroup(this);
  const char* items[] = {" портрет", " пейзаж"};
  for (int i = 0; i < 2; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(items[i]), RadioGroup1);
    item->setGeometry(8, 16 + 18 * i, 107, 17);
    orientationItems_->addButton(item, i);
  }
  orientationItems_->button(0)->setChecked(true);
  connect(orientationItems_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) platform::RunReported([this] { RadioGroup1Click(); });
  });

  Button4 = MakeButton(this, "Печать", QRect(72, 197, 65, 30));
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  Edit1 = MakeEdit(this, QRect(64, 104, 113, 21), true, false);
  Edit2 = MakeEdit(this, QRect(184, 104, 17, 21), true, false);
  Edit3 = MakeEdit(this, QRect(56, 165, 145, 21), false, true);
  connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
  Edit4 = MakeEdit(this, QRect(48, 129, 20, 21), false, true);
  Edit4->setMaxLength(2);
  Edit4->setText(QStringLiteral("0"));
  Button7 = MakeButton(this, "В буфер", QRect(144, 200, 57, 25));
  Button8 = MakeButton(this, "Просмотр", QRect(8, 200, 57, 25));
}

void TForm1::ShowFontName(std::string_view win1251Name) {
  SetTextIfChanged(Edit1, platform::Win1251ToQString(win1251Name));
}

void TForm1::ShowFontSize(std::int32_t size) { SetTextIfChanged(Edit2, QString::number(size)); }

int TForm1::RadioGroup1Index() const { return orientationItems_->checkedId(); }

void TForm1::SelectOrientation(int itemIndex) {
  // Checking another item raises the group's click handler, as a click by the user would.
  if (RadioGroup1Index() != itemIndex) orientationItems_->button(itemIndex)->setChecked(true);
}

void TForm1::ApplyFileReadyRule() {
  const std::string name = FileName();
  Button4->setEnabled(!name.empty() && platform::FileExists(name));
  Button7->setEnabled(Button4->isEnabled());
  Button8->setEnabled(Button4->isEnabled());
}

void TForm1::ShowLeftIndent(std::int32_t indent) {
  SetTextIfChanged(Edit4, QString::number(indent));
}

void TForm1::SetFileName(const std::string& localName) {
  SetTextIfChanged(Edit3, QFile::decodeName(QByteArray::fromStdString(localName)));
}

std::string TForm1::FileName() const { return QFile::encodeName(Edit3->text()).toStdString(); }

void TForm1::RadioGroup1Click() {
  Settings.SetLandscape(RadioGroup1Index() == 1);
  ApplySettings(*this);
}

void TForm1::Button4Click() {
  if (Edit3->text().isEmpty()) return;
  platform::RunReported([this] { PrintFile(FileName()); });
}

void TForm1::Edit3Change() { ApplyFileReadyRule(); }

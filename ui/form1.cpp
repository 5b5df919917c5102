// Form1: its components at the designed places, the display of the settings and the handlers.
#include "ui/form1.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QValidator>
#include <cassert>

#include "output/copy_to_clipboard.h"
#include "output/open_preview.h"
#include "output/print_file.h"
#include "platform/error_report.h"
#include "platform/exceptions.h"
#include "platform/posix/fs.h"
#include "platform/qt/desktop.h"
#include "platform/qt/print_setup.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_text.h"
#include "settings/indent_rule.h"
#include "ui/design_scale.h"
#include "ui/dialog_texts.h"
#include "ui/font_choice.h"
#include "ui/image_box.h"

namespace {

// The indent field takes at most two typed characters, yet shows a longer stored indent whole
// and lets it be shortened. QLineEdit's own maximum length would cut the stored value on display.
class TypingLimit final : public QValidator {
 public:
  TypingLimit(int limit, QLineEdit* edit) : QValidator(edit), limit_(limit), edit_(edit) {
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [this](const QString& text) { shown_ = text.size(); });
  }
  State validate(QString& input, int&) const override {
    return input.size() > limit_ && input.size() > shown_ ? Invalid : Acceptable;
  }

 private:
  int limit_;
  QLineEdit* edit_;
  qsizetype shown_ = 0;
};

// Edit1 keeps the caret where it was when the focus comes by Tab, instead of selecting all.
class NoAutoSelectEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    deselect();
  }
};

void SetTextIfChanged(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

void Whiten(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

platform::QtCupsPrinter& QtPrinter(TPrinter& runPrinter) {
  auto* printer = dynamic_cast<platform::QtCupsPrinter*>(&runPrinter);
  if (printer == nullptr) throw EPrinter("Printer selected is not valid");
  return *printer;
}

// WORKAROUND: QFontDialog offers no access to its writing-system choice; its only combo box is
// that list, filled in QFontDatabase::WritingSystem order.
QComboBox* WritingSystemList(QFontDialog* dialog) {
  const auto boxes = dialog->findChildren<QComboBox*>();
  return boxes.size() == 1 ? boxes.front() : nullptr;
}

}  // namespace

TForm1::TForm1(RunState& run, const StartupResult& start, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      run_(run) {
  CreateComponents();
  SetTabOrder();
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

TForm1::~TForm1() = default;

void TForm1::ConnectOutputs(TPreviewWindow& previewWindow, TClipboard& clipboard) {
  previewWindow_ = &previewWindow;
  clipboard_ = &clipboard;
}

void TForm1::CreateComponents() {
  Q_INIT_RESOURCE(kestor);
  ui::InstallDialogFontSubstitute();
  const ui::DesignScale px(*this);
  setWindowTitle(Utf8("Печать из \"ЛУДАРа\""));
  setWindowIcon(QIcon(QStringLiteral(":/images/kestor.png")));
  setFixedSize(px(207), px(231));
  setFont(ui::DesignFont(px, 11));
  Whiten(this);

  auto button = [&](const char* caption, QRect place) {
    auto* b = new QPushButton(Utf8(caption), this);
    b->setGeometry(place);
    return b;
  };
  auto edit = [&](QRect place) {
    auto* e = new QLineEdit(this);
    e->setGeometry(place);
    return e;
  };
  auto label = [&](const char* caption, QRect place) {
    auto* l = new QLabel(Utf8(caption), this);
    l->setGeometry(place);
    return l;
  };
  auto memo = [&](const QString& text, QRect place, bool readOnly) {
    auto* m = new QTextEdit(this);
    m->setGeometry(place);
    m->setAcceptRichText(false);
    m->setFrameShape(QFrame::NoFrame);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setTabChangesFocus(true);
    m->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The designed lines fill the width almost to the pixel: keep the memo's thin inner margin.
    m->document()->setDocumentMargin(1);
    m->setPlainText(text);
    m->setReadOnly(readOnly);
    m->setFocusPolicy(Qt::StrongFocus);
    m->hide();
    return m;
  };

  // Creation order is stacking order: each control lies above those made before it.
  Image1 = new ui::ImageBox(QPixmap(QStringLiteral(":/images/logo.bmp")), px.Factor(), this);
  Image1->setGeometry(px.Rect(16, 8, 57, 73));
  Image1->onClick = [this] { platform::RunReported([this] { Image1Click(); }); };
  Label1 = label("отступ", px.Rect(8, 125, 33, 13));
  Label2 = label("слева", px.Rect(8, 137, 30, 13));

  Panel1 = new QFrame(this);
  Panel1->setGeometry(px.Rect(0, 190, 209, 41));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setAutoFillBackground(true);
  QPalette face = Panel1->palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  Panel1->setPalette(face);

  Button7 = button("В буфер", px.Rect(144, 200, 57, 25));
  Button8 = button("Просмотр", px.Rect(8, 200, 57, 25));
  connect(Button7, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { Button7Click(); }); });
  connect(Button8, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { Button8Click(); }); });
  Button3 = button("запись", px.Rect(144, 128, 57, 24));
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  Button1 = button("шрифт", px.Rect(8, 96, 49, 25));
  connect(Button1, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { Button1Click(); }); });

  RadioGroup1 = new QGroupBox(Utf8("расположение листа"), this);
  RadioGroup1->setGeometry(px.Rect(78, 32, 123, 57));
  Whiten(RadioGroup1);
  orientationItems_ = new QButtonGroup(this);
  const char* items[] = {" портрет", " пейзаж"};
  for (int i = 0; i < 2; ++i) {
    auto* item = new QRadioButton(Utf8(items[i]), RadioGroup1);
    // Below the caption, which this style draws above the frame rather than across it.
    item->setGeometry(px.Rect(8, 18 + 18 * i, 113, 18));
    orientationItems_->addButton(item, i);
  }
  orientationItems_->button(0)->setChecked(true);
  connect(orientationItems_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) platform::RunReported([this] { RadioGroup1Click(); });
  });

  Button4 = button("Печать", px.Rect(72, 197, 65, 30));
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  Edit1 = new NoAutoSelectEdit(this);
  Edit1->setGeometry(px.Rect(64, 104, 113, 21));
  Edit1->setReadOnly(true);
  Edit1->setFrame(false);
  Edit2 = edit(px.Rect(184, 104, 17, 21));
  Edit2->setReadOnly(true);
  Edit2->setFrame(false);
  Button5 = button("файл", px.Rect(8, 163, 41, 25));
  connect(Button5, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { Button5Click(); }); });
  Edit3 = edit(px.Rect(56, 165, 145, 21));
  connect(Edit3, &QLineEdit::textChanged, this,
          [this] { platform::RunReported([this] { Edit3Change(); }); });

  BitBtn1 = button("?", px.Rect(184, 8, 17, 17));
  BitBtn1->setFont(ui::DesignFont(px, 13, true));
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { BitBtn1Click(); }); });

  Edit4 = edit(px.Rect(48, 129, 20, 21));
  Edit4->setValidator(new TypingLimit(2, Edit4));
  Edit4->setText(QStringLiteral("0"));
  Edit4->installEventFilter(this);
  Button6 = button("принтер...", px.Rect(72, 128, 65, 24));
  connect(Button6, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { Button6Click(); }); });

  Memo2 = memo(ui::InformationText(), px.Rect(0, 96, 209, 137), true);
  Memo1 = memo(ui::HelpText(), px.Rect(0, 32, 209, 201), false);
  connect(Memo1, &QTextEdit::textChanged, this,
          [this] { platform::RunReported([this] { Memo1Change(); }); });
}

void TForm1::SetTabOrder() {
  QWidget* const order[] = {Button1,
                            Button3,
                            orientationItems_->button(0),
                            orientationItems_->button(1),
                            Button4,
                            Edit1,
                            Edit2,
                            Button5,
                            Edit3,
                            Memo1,
                            BitBtn1,
                            Memo2,
                            Edit4,
                            Button6,
                            Button7,
                            Button8};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  Button1->setFocus();
}

void TForm1::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
      move(screen->availableGeometry().center() - rect().center());
    }
  }
  QWidget::showEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit4 && event->type() == QEvent::FocusOut) {
    // Only the focus moving to another control leaves the field; another window taking over
    // (a menu, the error box, a switch of windows) does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      platform::RunReported([this] { Edit4Change(); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

QFontDialog* TForm1::FontDialog1() {
  if (fontDialog_ == nullptr) {
    fontDialog_ = new QFontDialog(this);
    // Qt's own dialog: the desktop's native one has no underline and strike-out.
    fontDialog_->setOption(QFontDialog::DontUseNativeDialog);
    platform::KeepAboveKeptWindows(*fontDialog_);
  }
  return fontDialog_;
}

QFileDialog* TForm1::OpenDialog1() {
  if (openDialog_ == nullptr) {
    // Qt's own dialog everywhere: it never changes the current directory, where the settings
    // file lives, and does not insist that the name exists.
    openDialog_ = new QFileDialog(this);
    openDialog_->setOption(QFileDialog::DontUseNativeDialog);
    openDialog_->setFileMode(QFileDialog::AnyFile);
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setDirectory(QDir::currentPath());
    platform::KeepAboveKeptWindows(*openDialog_);
  }
  return openDialog_;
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
  // A name in the DOS code page is no valid UTF-8, and its text in the field cannot give the
  // bytes back: they are kept for as long as the field shows what was set.
  fileNameBytes_ = localName;
  fileNameShown_ = QFile::decodeName(QByteArray::fromStdString(localName));
  SetTextIfChanged(Edit3, fileNameShown_);
}

std::string TForm1::FileName() const {
  if (Edit3->text() == fileNameShown_) return fileNameBytes_;
  return QFile::encodeName(Edit3->text()).toStdString();
}

void TForm1::Button1Click() {
  QFontDialog* dialog = FontDialog1();
  QFont font = ui::FontFromSettings(run_.Settings);
  // The dialog lists real families only: show the one that draws the face, as printing does.
  font.setFamily(QFontInfo(font).family());
  dialog->setCurrentFont(font);
  const QString shownFace = dialog->currentFont().family();
  QComboBox* systems = WritingSystemList(dialog);
  const int shownSystem = systems != nullptr ? systems->currentIndex() : -1;
  if (dialog->exec() != QDialog::Accepted) return;

  const QFont chosen = dialog->selectedFont();
  std::optional<QFontDatabase::WritingSystem> picked;
  if (systems != nullptr && systems->currentIndex() != shownSystem) {
    picked = static_cast<QFontDatabase::WritingSystem>(systems->currentIndex());
  }
  ui::StoreChosenFont(chosen, chosen.family() != shownFace, picked, run_.Settings);
  ApplySettings(run_, *this);
}

void TForm1::Button3Click() {
  // A save that fails keeps the dialog open, so the user's choices are not lost with it.
  platform::RunReported([this] {
    SaveSettings(run_.Settings);
    close();
  });
}

void TForm1::RadioGroup1Click() {
  run_.Settings.SetLandscape(RadioGroup1Index() == 1);
  ApplySettings(run_, *this);
}

void TForm1::Button4Click() {
  if (Edit3->text().isEmpty()) return;
  platform::RunReported([this] { PrintFile(run_.Request(FileName()), run_.Printer()); });
}

void TForm1::Edit3Change() { ApplyFileReadyRule(); }

void TForm1::Button5Click() {
  QFileDialog* dialog = OpenDialog1();
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
    SetTextIfChanged(Edit3, dialog->selectedFiles().constFirst());
  }
  ApplyFileReadyRule();
}

void TForm1::Memo1Change() {
  Memo1->hide();
  Image1->show();
}

void TForm1::BitBtn1Click() {
  if (!Memo1->isHidden()) {
    Memo1->hide();
    Image1->show();
    RadioGroup1->setVisible(Memo2->isHidden());
  } else {
    Memo1->show();
    Image1->hide();
    Memo2->hide();
  }
}

void TForm1::Image1Click() {
  RadioGroup1->setVisible(!Memo2->isHidden());
  Memo2->setVisible(Memo2->isHidden());
}

void TForm1::Edit4Change() {
  const IndentExit exit = LeaveIndentField(Edit4->text().toStdString(), run_.Settings.LeftIndent());
  if (exit.reset) {
    Edit4->setText(QString::fromStdString(exit.resetText));
  } else {
    run_.Settings.SetLeftIndent(exit.indent);
  }
}

void TForm1::Button6Click() { platform::RunPrintSetupDialog(QtPrinter(run_.Printer()), this); }

void TForm1::Button7Click() {
  assert(clipboard_ != nullptr);
  CopyToClipboard(run_.Request(FileName()), *clipboard_);
}

void TForm1::Button8Click() {
  assert(previewWindow_ != nullptr);
  OpenPreview(run_.Request(FileName()), run_.Settings.Font(), *previewWindow_);
}

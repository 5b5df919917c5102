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
#include "platform/posix/fs.h"
#include "platform/qt/desktop.h"
#include "platform/qt/error_report.h"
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

// A field's exit: raises `exited` when the focus leaves the field for another control of its
// window. Another window taking over (a menu, the error box, a switch of windows) is no exit.
class ExitWatch final : public QObject {
  Q_OBJECT

 public:
  explicit ExitWatch(QLineEdit* field) : QObject(field), field_(field) {
    field->installEventFilter(this);
  }

 signals:
  void exited();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit exited();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* field_;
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

// WORKAROUND: QFontDialog offers no access to its writing-system choice; its only combo box is
// that list, filled in QFontDatabase::WritingSystem order.
QComboBox* WritingSystemList(QFontDialog* dialog) {
  const auto boxes = dialog->findChildren<QComboBox*>();
  return boxes.size() == 1 ? boxes.front() : nullptr;
}

}  // namespace

TForm1::TForm1(RunState& run, platform::QtCupsPrinter& printer, const RecordedSettingsView& shown,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      run_(run),
      printer_(printer) {
  CreateComponents();
  SetTabOrder();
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

template <typename Control, typename Signal, typename... Args>
void TForm1::ConnectHandler(Control* control, Signal signal, void (TForm1::*handler)(Args...)) {
  connect(control, signal, this, [this, handler](Args... args) {
    platform::RunReported([&] { (this->*handler)(args...); });
  });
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

  // A control at its place: left, top, width and height in designed pixels.
  auto place = [&](auto* control, const QRect& designed) {
    control->setGeometry(px.Rect(designed.x(), designed.y(), designed.width(), designed.height()));
    return control;
  };
  auto label = [&](const char* caption, const QRect& designed) {
    return place(new QLabel(Utf8(caption), this), designed);
  };
  auto button = [&](const char* caption, const QRect& designed, void (TForm1::*handler)()) {
    auto* b = place(new QPushButton(Utf8(caption), this), designed);
    ConnectHandler(b, &QPushButton::clicked, handler);
    return b;
  };
  auto memo = [&](const QString& text, const QRect& designed, bool readOnly) {
    auto* m = place(new QTextEdit(this), designed);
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

  // Each control in a row of its own: member, caption, place and handler, with its own setup
  // after it. Creation order is stacking order: each control lies above those made before it.
  Image1 = place(new ui::ImageBox(QPixmap(QStringLiteral(":/images/logo.bmp")), px.Factor(), this),
                 {16, 8, 57, 73});
  ConnectHandler(Image1, &ui::ImageBox::clicked, &TForm1::Image1Click);
  Label1 = label("отступ", {8, 125, 33, 13});
  Label2 = label("слева", {8, 137, 30, 13});

  Panel1 = place(new QFrame(this), {0, 190, 209, 41});
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setAutoFillBackground(true);
  QPalette face = Panel1->palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  Panel1->setPalette(face);

  Button7 = button("В буфер", {144, 200, 57, 25}, &TForm1::Button7Click);
  Button8 = button("Просмотр", {8, 200, 57, 25}, &TForm1::Button8Click);
  Button3 = button("запись", {144, 128, 57, 24}, &TForm1::Button3Click);
  Button1 = button("шрифт", {8, 96, 49, 25}, &TForm1::Button1Click);

  RadioGroup1 = place(new QGroupBox(Utf8("расположение листа"), this), {78, 32, 123, 57});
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
  ConnectHandler(orientationItems_, &QButtonGroup::idToggled, &TForm1::RadioGroup1Toggled);

  Button4 = button("Печать", {72, 197, 65, 30}, &TForm1::Button4Click);

  Edit1 = place(new NoAutoSelectEdit(this), {64, 104, 113, 21});
  Edit1->setReadOnly(true);
  Edit1->setFrame(false);
  Edit2 = place(new QLineEdit(this), {184, 104, 17, 21});
  Edit2->setReadOnly(true);
  Edit2->setFrame(false);

  Button5 = button("файл", {8, 163, 41, 25}, &TForm1::Button5Click);

  Edit3 = place(new QLineEdit(this), {56, 165, 145, 21});
  ConnectHandler(Edit3, &QLineEdit::textChanged, &TForm1::Edit3Change);

  BitBtn1 = button("?", {184, 8, 17, 17}, &TForm1::BitBtn1Click);
  BitBtn1->setFont(ui::DesignFont(px, 13, true));

  Edit4 = place(new QLineEdit(this), {48, 129, 20, 21});
  Edit4->setValidator(new TypingLimit(2, Edit4));
  Edit4->setText(QStringLiteral("0"));
  ConnectHandler(new ExitWatch(Edit4), &ExitWatch::exited, &TForm1::Edit4Change);

  Button6 = button("принтер...", {72, 128, 65, 24}, &TForm1::Button6Click);

  Memo2 = memo(ui::InformationText(), {0, 96, 209, 137}, true);
  Memo1 = memo(ui::HelpText(), {0, 32, 209, 201}, false);
  ConnectHandler(Memo1, &QTextEdit::textChanged, &TForm1::Memo1Change);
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
  // A save that fails raises before the close: the dialog stays open, with the user's choices.
  SaveSettings(run_.Settings);
  close();
}

void TForm1::RadioGroup1Toggled(int, bool checked) {
  // Choosing an item toggles two: the one left and the one chosen. The group's click is the second.
  if (checked) RadioGroup1Click();
}

void TForm1::RadioGroup1Click() {
  run_.Settings.SetLandscape(RadioGroup1Index() == 1);
  ApplySettings(run_, *this);
}

void TForm1::Button4Click() {
  if (Edit3->text().isEmpty()) return;
  PrintFile(run_.Request(FileName()), printer_);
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

void TForm1::Button6Click() { platform::RunPrintSetupDialog(printer_, this); }

void TForm1::Button7Click() {
  assert(clipboard_ != nullptr);
  CopyToClipboard(run_.Request(FileName()), *clipboard_);
}

void TForm1::Button8Click() {
  assert(previewWindow_ != nullptr);
  OpenPreview(run_.Request(FileName()), run_.Settings.Font(), *previewWindow_);
}

#include "form1.moc"

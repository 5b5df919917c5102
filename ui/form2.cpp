// Form2: the preview window's controls at their designed places, LoadPreview and its handlers.
#include "ui/form2.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "output/preview_caption.h"
#include "platform/qt/error_report.h"
#include "platform/qt/plain_text_print.h"
#include "platform/qt/print_setup.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_text.h"
#include "platform/win1251.h"
#include "ui/design_scale.h"

// Resources of a static library are registered by hand; outside any namespace, as Qt requires.
static void InitGlyphResources() { Q_INIT_RESOURCE(kestor); }

namespace {

// A 32 x 16 glyph bitmap holds the normal picture on the left and the disabled one on the
// right; the colour of its lower-left pixel is transparent in both.
QIcon GlyphIcon(const QString& resource) {
  QImage image = QImage(resource).convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] == transparent) row[x] = qRgba(0, 0, 0, 0);
    }
  }
  const int side = image.height();
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, side, side)), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(image.copy(side, 0, side, side)), QIcon::Disabled);
  return icon;
}

QPushButton* MakeGlyphButton(QWidget* parent, const QString& glyph, QRect geometry, int iconSide) {
  auto* button = new QPushButton(parent);
  button->setGeometry(geometry);
  button->setIcon(GlyphIcon(glyph));
  button->setIconSize(QSize(iconSide, iconSide));
  return button;
}

}  // namespace

TForm2::TForm2(platform::QtCupsPrinter& printer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      printer_(printer) {
  InitGlyphResources();
  setWindowTitle(QString::fromUtf8("просмотр файла"));
  // Closing the preview hides it; only the main dialog's closing ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  ui::InstallDialogFontSubstitute();
  const ui::DesignScale px(*this);
  setFont(ui::DesignFont(px, 11));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));  // silver
  setPalette(pal);

  RichEdit1 = new QPlainTextEdit(this);
  RichEdit1->setGeometry(px.Rect(8, 32, 545, 292));
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette editPalette = RichEdit1->palette();
  editPalette.setColor(QPalette::Base, editPalette.color(QPalette::ToolTipBase));
  RichEdit1->setPalette(editPalette);

  const int iconSide = px(16);
  BitBtn2 =
      MakeGlyphButton(this, QStringLiteral(":/images/setup.bmp"), px.Rect(48, 5, 28, 22), iconSide);
  BitBtn1 =
      MakeGlyphButton(this, QStringLiteral(":/images/print.bmp"), px.Rect(8, 5, 28, 22), iconSide);
  connect(BitBtn2, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { BitBtn2Click(); }); });
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { platform::RunReported([this] { BitBtn1Click(); }); });

  setTabOrder(RichEdit1, BitBtn2);
  setTabOrder(BitBtn2, BitBtn1);
  RichEdit1->setFocus();

  move(px(90), px(92));
  resize(px(559), px(329));
}

void TForm2::LoadPreview(const TextFont& font, const std::string& text) {
  // A window already shown stays as the user left it: not raised, activated, restored or moved.
  if (!isVisible()) {
    show();
    activateWindow();
  }

  // The font as the printer draws it, on the control's own font, whose face an empty face keeps.
  RichEdit1->setFont(platform::ToQFont(font, platform::FontReading::kDrawn, RichEdit1->font()));

  const std::string_view shown = std::string_view(text).substr(0, text.find('\0'));
  RichEdit1->setPlainText(platform::Win1251ToQStringLf(shown));
}

void TForm2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TForm2::FormResize() {
  const ui::DesignScale px(*this);
  const int floor = px(80);
  const int outerHeight = frameGeometry().height();
  if (outerHeight < floor) resize(width(), height() + floor - outerHeight);
  const QRect outer = frameGeometry();
  RichEdit1->setGeometry(px(8), px(32), outer.width() - px(20), outer.height() - px(72));
}

void TForm2::BitBtn2Click() { platform::RunPrintSetupDialog(printer_, this); }

void TForm2::BitBtn1Click() {
  const QString text = RichEdit1->toPlainText();
  const std::string caption =
      PreviewPrintCaption(platform::Utf8ToWin1251(text.toUtf8().toStdString()));
  platform::PrintPlainText(printer_, text, RichEdit1->font(), caption);
}

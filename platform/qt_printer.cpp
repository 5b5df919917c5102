// QtCupsPrinter: the canvas is a QPainter on a QPdfWriter; EndDoc hands the PDF to CUPS.
#include "platform/qt_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include "platform/cups_destination.h"
#include "platform/exceptions.h"
#include "platform/qt_text.h"
#include "platform/win1251.h"

namespace platform {
namespace {

constexpr std::size_t kMaxFaceLength = 31;
constexpr std::uint8_t kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;
constexpr std::size_t kMaxDocumentName = 31;

void ProcessPendingEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

}  // namespace

struct QtCupsPrinter::Job {
  std::unique_ptr<CupsJob> spooler;
  QTemporaryFile file;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  int dpi = 0;
  int width = 0;
  int height = 0;
  int ascent = 0;
  TTextMetric metric;
  std::array<int, 256> advances{};
};

QtCupsPrinter::QtCupsPrinter() = default;

QtCupsPrinter::~QtCupsPrinter() { Abort(); }

int QtCupsPrinter::DrawnPointSize(std::int32_t points) {
  if (points < 1) return 10;
  return points > kMaxPoints ? kMaxPoints : static_cast<int>(points);
}

void QtCupsPrinter::SetFontName(std::string_view face) {
  if (face.empty()) return;  // an empty face keeps the one in use
  fontName_ = face.substr(0, kMaxFaceLength);
}

void QtCupsPrinter::SelectDefaultPrinter() {
  if (!destination_.empty()) return;
  std::optional<std::string> name = DefaultDestination();
  if (!name) throw EPrinter("There is no default printer currently selected");
  destination_ = *name;
}

void QtCupsPrinter::SetOrientation(TPrinterOrientation orientation) {
  SelectDefaultPrinter();
  orientation_ = orientation;
}

QFont QtCupsPrinter::CanvasFont() const {
  QFont font(Win1251ToQString(fontName_));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(DrawnPointSize(fontSize_));
  font.setBold((fontStyle_ & kBold) != 0);
  font.setItalic((fontStyle_ & kItalic) != 0);
  font.setUnderline((fontStyle_ & kUnderline) != 0);
  font.setStrikeOut((fontStyle_ & kStrikeOut) != 0);
  // Runs are measured by adding up single advances, so drawing must not kern them together.
  font.setKerning(false);
  return font;
}

void QtCupsPrinter::SetDestination(const std::string& name, std::optional<DestinationPaper> paper) {
  destination_ = name;
  chosenPaper_ = std::move(paper);
}

void QtCupsPrinter::BeginDoc() { BeginQtDoc(); }

void QtCupsPrinter::BeginQtDoc() {
  if (job_) throw EPrinter("Printing in progress");
  SelectDefaultPrinter();
  const std::optional<DestinationPaper> paper =
      chosenPaper_ ? chosenPaper_ : QueryPaper(destination_);
  if (!paper) throw EPrinter("Printer selected is not valid");

  auto job = std::make_unique<Job>();
  job->spooler = std::make_unique<CupsJob>(
      destination_, Win1251ToUtf8(std::string_view(title_).substr(0, kMaxDocumentName)));
  job->file.setFileTemplate(QDir::tempPath() + "/kestor-job-XXXXXX.pdf");
  if (!job->file.open()) throw EPrinter("Printer selected is not valid");

  job->writer = std::make_unique<QPdfWriter>(&job->file);
  QPdfWriter& writer = *job->writer;
  writer.setResolution(paper->dpi);
  writer.setCreator(QStringLiteral("kestor"));
  writer.setTitle(Win1251ToQString(std::string_view(title_).substr(0, kMaxDocumentName)));
  const bool landscape = orientation_ == TPrinterOrientation::poLandscape;
  // Margins follow the paper as it turns: a landscape page has the portrait's bottom on its left.
  const QMarginsF margins =
      landscape ? QMarginsF(paper->bottomMm, paper->leftMm, paper->topMm, paper->rightMm)
                : QMarginsF(paper->leftMm, paper->topMm, paper->rightMm, paper->bottomMm);
  writer.setPageLayout(
      QPageLayout(QPageSize(QSizeF(paper->widthMm, paper->lengthMm), QPageSize::Millimeter),
                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                  QPageLayout::Millimeter));
  if (!job->painter.begin(&writer)) throw EPrinter("Printer selected is not valid");

  const QFont font = CanvasFont();
  job->painter.setFont(font);
  const QFontMetrics metrics(font, &writer);
  job->dpi = paper->dpi;
  job->width = writer.width();
  job->height = writer.height();
  job->ascent = metrics.ascent();
  job->metric.tmHeight = metrics.ascent() + metrics.descent();
  job->metric.tmAveCharWidth = metrics.averageCharWidth();
  for (int b = 0; b < 256; ++b) {
    job->advances[static_cast<std::size_t>(b)] =
        metrics.horizontalAdvance(QChar(Win1251ToUnicode(static_cast<unsigned char>(b))));
  }
  job_ = std::move(job);
}

void QtCupsPrinter::NewPage() {
  job_->writer->newPage();
  // The windows stay live while a long job is laid out, as the spooler's abort callback kept them.
  ProcessPendingEvents();
}

void QtCupsPrinter::EndDoc() {
  std::unique_ptr<Job> job = std::move(job_);  // the printer is free again whatever happens below
  job->painter.end();
  if (!job->file.flush()) {
    throw EPrinter("The print job could not be written: " + job->file.errorString().toStdString());
  }
  job->spooler->SendPdf(job->file.handle(), ProcessPendingEvents);
}

void QtCupsPrinter::Abort() noexcept {
  if (!job_) return;
  std::unique_ptr<Job> job = std::move(job_);
  job->painter.end();
  job->spooler->Cancel();
}

QPainter* QtCupsPrinter::QtCanvas() { return job_ ? &job_->painter : nullptr; }
int QtCupsPrinter::Resolution() const { return job_ ? job_->dpi : 0; }

int QtCupsPrinter::PageWidth() const { return job_ ? job_->width : 0; }
int QtCupsPrinter::PageHeight() const { return job_ ? job_->height : 0; }
TTextMetric QtCupsPrinter::TextMetrics() const { return job_ ? job_->metric : TTextMetric{}; }

const std::array<int, 256>& QtCupsPrinter::Advances() const {
  static const std::array<int, 256> none{};
  return job_ ? job_->advances : none;
}

void QtCupsPrinter::TextOut(int x, int y, std::string_view text) {
  job_->painter.drawText(QPoint(x, y + job_->ascent), Win1251ToQString(text));
}

}  // namespace platform

// QtCupsPrinter: the text device's jobs on the streaming text canvas where the face allows,
// otherwise (and for the preview's rich text) a QPainter on a QPdfWriter handed to CUPS at EndDoc.
#include "platform/qt_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryFile>

#include "platform/cups_destination.h"
#include "platform/exceptions.h"
#include "platform/qt_text.h"
#include "platform/text_job.h"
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

// A job drawn by Qt's PDF engine into a temporary file, sent whole at its end.
struct QtCupsPrinter::QtJob {
  std::unique_ptr<CupsJob> spooler;
  QTemporaryFile file;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  QRawFont raw;
  std::array<quint32, 256> glyphs{};
  std::array<bool, 256> inFace{};
};

struct QtCupsPrinter::Job {
  std::unique_ptr<TextJob> text;  // the text canvas, or
  std::unique_ptr<QtJob> qt;      // Qt's PDF engine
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

DestinationPaper QtCupsPrinter::JobPaper() {
  if (job_) throw EPrinter("Printing in progress");
  SelectDefaultPrinter();
  const std::optional<DestinationPaper> paper =
      chosenPaper_ ? chosenPaper_ : QueryPaper(destination_);
  if (!paper) throw EPrinter("Printer selected is not valid");
  return *paper;
}

std::string QtCupsPrinter::DocumentName() const {
  return Win1251ToUtf8(std::string_view(title_).substr(0, kMaxDocumentName));
}

bool QtCupsPrinter::OnTextCanvas() const { return job_ && job_->text; }

void QtCupsPrinter::BeginDoc() {
  const DestinationPaper paper = JobPaper();
  std::unique_ptr<TextJob> text;
  if (textCanvasAllowed_) {
    text = TextJob::Prepare(FaceRequest{.family = Win1251ToUtf8(fontName_),
                                        .points = DrawnPointSize(fontSize_),
                                        .dpi = paper.dpi,
                                        .bold = (fontStyle_ & kBold) != 0,
                                        .italic = (fontStyle_ & kItalic) != 0},
                            paper, orientation_ == TPrinterOrientation::poLandscape);
  }
  if (!text) {
    BeginQtDoc();
    return;
  }
  text->Start(destination_, DocumentName(), (fontStyle_ & kUnderline) != 0,
              (fontStyle_ & kStrikeOut) != 0);
  auto job = std::make_unique<Job>();
  job->dpi = paper.dpi;
  job->width = text->Width();
  job->height = text->Height();
  job->metric = text->Metric();
  job->advances = text->Advances();
  job->text = std::move(text);
  job_ = std::move(job);
}

void QtCupsPrinter::BeginQtDoc() {
  const DestinationPaper paper = JobPaper();
  // Qt's fonts and PDF engine need the application object, which batch use makes only now.
  if (QCoreApplication::instance() == nullptr && makeApplication_) makeApplication_();
  auto job = std::make_unique<Job>();
  job->qt = std::make_unique<QtJob>();
  QtJob& qt = *job->qt;
  qt.spooler = std::make_unique<CupsJob>(destination_, DocumentName());
  qt.file.setFileTemplate(QDir::tempPath() + "/kestor-job-XXXXXX.pdf");
  if (!qt.file.open()) throw EPrinter("Printer selected is not valid");

  qt.writer = std::make_unique<QPdfWriter>(&qt.file);
  QPdfWriter& writer = *qt.writer;
  writer.setResolution(paper.dpi);
  writer.setCreator(QStringLiteral("kestor"));
  writer.setTitle(Win1251ToQString(std::string_view(title_).substr(0, kMaxDocumentName)));
  const bool landscape = orientation_ == TPrinterOrientation::poLandscape;
  // Margins follow the paper as it turns: a landscape page has the portrait's bottom on its left.
  const QMarginsF margins =
      landscape ? QMarginsF(paper.bottomMm, paper.leftMm, paper.topMm, paper.rightMm)
                : QMarginsF(paper.leftMm, paper.topMm, paper.rightMm, paper.bottomMm);
  writer.setPageLayout(
      QPageLayout(QPageSize(QSizeF(paper.widthMm, paper.lengthMm), QPageSize::Millimeter),
                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                  QPageLayout::Millimeter));
  if (!qt.painter.begin(&writer)) throw EPrinter("Printer selected is not valid");

  const QFont font = CanvasFont();
  qt.painter.setFont(font);
  const QFontMetrics metrics(font, &writer);
  job->dpi = paper.dpi;
  job->width = writer.width();
  job->height = writer.height();
  job->ascent = metrics.ascent();
  job->metric.tmHeight = metrics.ascent() + metrics.descent();
  job->metric.tmAveCharWidth = metrics.averageCharWidth();
  QString all(256, Qt::Uninitialized);
  for (int b = 0; b < 256; ++b) {
    const QChar c(Win1251ToUnicode(static_cast<unsigned char>(b)));
    all[b] = c;
    job->advances[static_cast<std::size_t>(b)] = metrics.horizontalAdvance(c);
  }
  // The glyphs of the face itself at its size on paper, placed one by one by the advance table.
  qt.raw = QRawFont::fromFont(font);
  qt.raw.setPixelSize(DrawnPointSize(fontSize_) * paper.dpi / 72.0);
  const QList<quint32> glyphs = qt.raw.glyphIndexesForString(all);
  for (int b = 0; b < 256 && b < glyphs.size(); ++b) {
    qt.glyphs[static_cast<std::size_t>(b)] = glyphs[b];
    qt.inFace[static_cast<std::size_t>(b)] = qt.raw.supportsCharacter(all[b]);
  }
  job_ = std::move(job);
}

void QtCupsPrinter::NewPage() {
  if (job_->text) {
    job_->text->NewPage();
  } else {
    job_->qt->writer->newPage();
  }
  // The windows stay live while a long job is laid out, as the spooler's abort callback kept them.
  ProcessPendingEvents();
}

void QtCupsPrinter::EndDoc() {
  std::unique_ptr<Job> job = std::move(job_);  // the printer is free again whatever happens below
  if (job->text) {
    job->text->End();
    return;
  }
  QtJob& qt = *job->qt;
  qt.painter.end();
  if (!qt.file.flush()) {
    throw EPrinter("The print job could not be written: " + qt.file.errorString().toStdString());
  }
  qt.spooler->SendPdf(qt.file.handle(), ProcessPendingEvents);
}

void QtCupsPrinter::Abort() noexcept {
  if (!job_) return;
  std::unique_ptr<Job> job = std::move(job_);
  if (job->text) {
    job->text->Cancel();
    return;
  }
  job->qt->painter.end();
  job->qt->spooler->Cancel();
}

QPainter* QtCupsPrinter::QtCanvas() { return job_ && job_->qt ? &job_->qt->painter : nullptr; }
int QtCupsPrinter::Resolution() const { return job_ ? job_->dpi : 0; }

int QtCupsPrinter::PageWidth() const { return job_ ? job_->width : 0; }
int QtCupsPrinter::PageHeight() const { return job_ ? job_->height : 0; }
TTextMetric QtCupsPrinter::TextMetrics() const { return job_ ? job_->metric : TTextMetric{}; }

const std::array<int, 256>& QtCupsPrinter::Advances() const {
  static const std::array<int, 256> none{};
  return job_ ? job_->advances : none;
}

void QtCupsPrinter::TextOut(int x, int y, std::string_view text) {
  if (job_->text) {
    job_->text->TextOut(x, y, text);
    return;
  }
  // WORKAROUND: drawText places glyphs by Qt's own advances at its drawing size, which differ
  // from the measured ones; a glyph run puts every glyph where the advance table does, so a line
  // ends where the device measured it.
  QtJob& qt = *job_->qt;
  const QPointF baseline(x, y + job_->ascent);
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(static_cast<qsizetype>(text.size()));
  positions.reserve(static_cast<qsizetype>(text.size()));
  int advance = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (qt.inFace[b]) {
      glyphs.push_back(qt.glyphs[b]);
      positions.push_back(QPointF(advance, 0));
    } else {
      // A character the face lacks is drawn by Qt from another face, still at its place.
      qt.painter.drawText(baseline + QPointF(advance, 0), QString(QChar(Win1251ToUnicode(b))));
    }
    advance += job_->advances[b];
  }
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(qt.raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  run.setUnderline(qt.painter.font().underline());
  run.setStrikeOut(qt.painter.font().strikeOut());
  qt.painter.drawGlyphRun(baseline, run);
}

}  // namespace platform

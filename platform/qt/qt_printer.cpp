// QtCupsPrinter: jobs drawn by a QPainter on a QPdfWriter and handed to CUPS at their end, for the
// preview's rich text and for the text device's faces the text canvas cannot draw.
#include "platform/qt/qt_printer.h"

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

#include "platform/cups/cups_destination.h"
#include "platform/exceptions.h"
#include "platform/qt/qt_font.h"
#include "platform/trace.h"
#include "platform/win1251.h"

namespace platform {
namespace {

void ProcessPendingEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

}  // namespace

// A job drawn by Qt's PDF engine into a temporary file, sent whole at its end.
struct QtCupsPrinter::QtJob final : Job {
  void NewPage() override { writer->newPage(); }
  void End() override;
  void Cancel() noexcept override {
    painter.end();
    spooler->Cancel();
  }
  void TextOut(int x, int y, std::string_view text) override;

  std::unique_ptr<JobOutput> spooler;
  QTemporaryFile file;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  int ascent = 0;
  QRawFont raw;
  std::array<quint32, 256> glyphs{};
  std::array<bool, 256> inFace{};
};

QtCupsPrinter::QtCupsPrinter() = default;

// The open job must go while this printer's Qt parts still stand.
QtCupsPrinter::~QtCupsPrinter() { Abort(); }

QFont QtCupsPrinter::CanvasFont() const {
  QFont font = ToQFont(Font(), FontReading::kDrawn);
  // Runs are measured by adding up single advances, so drawing must not kern them together.
  font.setKerning(false);
  return font;
}

void QtCupsPrinter::BetweenPages() { ProcessPendingEvents(); }

void QtCupsPrinter::BeginQtDoc() {
  const DestinationPaper paper = JobPaper();
  // Qt's fonts and PDF engine need the application object, which batch use makes only now.
  if (QCoreApplication::instance() == nullptr && makeApplication_) makeApplication_();
  auto job = std::make_unique<QtJob>();
  job->spooler = std::make_unique<JobOutput>(Destination(), DocumentName(), paper, Choices());
  job->file.setFileTemplate(QDir::tempPath() + "/kestor-job-XXXXXX.pdf");
  if (!job->file.open()) {
    throw EPrinter("Printer selected is not valid", "the job's temporary file could not be made: " +
                                                        job->file.errorString().toStdString());
  }

  job->writer = std::make_unique<QPdfWriter>(&job->file);
  QPdfWriter& writer = *job->writer;
  writer.setResolution(paper.dpi);
  writer.setCreator(QStringLiteral("kestor"));
  writer.setTitle(QString::fromStdString(DocumentName()));
  const bool landscape = Orientation() == TPrinterOrientation::poLandscape;
  const PageMarginsMm margins = MarginsOnPage(paper, landscape);
  writer.setPageLayout(
      QPageLayout(QPageSize(QSizeF(paper.widthMm, paper.lengthMm), QPageSize::Millimeter),
                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(margins.left, margins.top, margins.right, margins.bottom),
                  QPageLayout::Millimeter));
  if (!job->painter.begin(&writer)) throw EPrinter("Printer selected is not valid");

  const QFont font = CanvasFont();
  job->painter.setFont(font);
  if (Tracing()) {
    const QRawFont matched = QRawFont::fromFont(font);
    Trace("face for \"" + Win1251ToUtf8(Font().face) + "\" " +
          std::to_string(Font().DrawnPointSize()) + " pt: " +
          (matched.familyName() + u' ' + matched.styleName()).toStdString() + ", drawn by Qt");
  }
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
  job->raw = QRawFont::fromFont(font);
  job->raw.setPixelSize(Font().DrawnPointSize() * paper.dpi / 72.0);
  const QList<quint32> glyphs = job->raw.glyphIndexesForString(all);
  for (int b = 0; b < 256 && b < glyphs.size(); ++b) {
    job->glyphs[static_cast<std::size_t>(b)] = glyphs[b];
    job->inFace[static_cast<std::size_t>(b)] = job->raw.supportsCharacter(all[b]);
  }
  Open(std::move(job));
}

void QtCupsPrinter::QtJob::End() {
  painter.end();
  if (!file.flush()) {
    throw EPrinter("The print job could not be written: " + file.errorString().toStdString());
  }
  spooler->SendPdf(file.handle(), ProcessPendingEvents);
}

QPainter* QtCupsPrinter::QtCanvas() {
  auto* job = dynamic_cast<QtJob*>(OpenJob());
  return job != nullptr ? &job->painter : nullptr;
}

void QtCupsPrinter::QtJob::TextOut(int x, int y, std::string_view text) {
  // WORKAROUND: drawText places glyphs by Qt's own advances at its drawing size, which differ
  // from the measured ones; a glyph run puts every glyph where the advance table does, so a line
  // ends where the device measured it.
  const QPointF baseline(x, y + ascent);
  QList<quint32> runGlyphs;
  QList<QPointF> positions;
  runGlyphs.reserve(static_cast<qsizetype>(text.size()));
  positions.reserve(static_cast<qsizetype>(text.size()));
  int advance = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (inFace[b]) {
      runGlyphs.push_back(glyphs[b]);
      positions.push_back(QPointF(advance, 0));
    } else {
      // A character the face lacks is drawn by Qt from another face, still at its place.
      painter.drawText(baseline + QPointF(advance, 0), QString(QChar(Win1251ToUnicode(b))));
    }
    advance += advances[b];
  }
  if (runGlyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(runGlyphs);
  run.setPositions(positions);
  run.setUnderline(painter.font().underline());
  run.setStrikeOut(painter.font().strikeOut());
  painter.drawGlyphRun(baseline, run);
}

}  // namespace platform

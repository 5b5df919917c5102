// The text canvas's job: the page geometry, the face, the streaming writer and the spooler.
#include "platform/cups/text_job.h"

#include <cmath>

namespace platform {
namespace {

// qRound, as Qt rounds lengths of its page layout.
int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }
int MmToPoints(double mm) { return RoundHalfUp(mm * 72.0 / 25.4); }

}  // namespace

PageGeometry LayOutPage(const DestinationPaper& paper, bool landscape) {
  int width = MmToPoints(paper.widthMm), height = MmToPoints(paper.lengthMm);
  if (landscape) std::swap(width, height);
  const PageMarginsMm margins = MarginsOnPage(paper, landscape);
  const int left = MmToPoints(margins.left), top = MmToPoints(margins.top);
  const int right = MmToPoints(margins.right), bottom = MmToPoints(margins.bottom);
  const auto px = [&paper](int points) { return RoundHalfUp(points * paper.dpi / 72.0); };
  PageGeometry g;
  g.setup = {width, height, left, top, paper.dpi};
  g.width = px(width) - px(left) - px(right);
  g.height = px(height) - px(top) - px(bottom);
  return g;
}

TextJob::~TextJob() { Cancel(); }

std::unique_ptr<TextJob> TextJob::Prepare(FaceRequest request, const DestinationPaper& paper,
                                          bool landscape) {
  request.dpi = paper.dpi;
  std::unique_ptr<FontFace> face = FontFace::Open(request);
  if (!face) return nullptr;
  std::unique_ptr<TextJob> job(new TextJob());
  job->face_ = std::move(face);
  job->paper_ = paper;
  job->geometry_ = LayOutPage(paper, landscape);
  return job;
}

void TextJob::Start(const std::string& destination, const std::string& titleUtf8,
                    const JobChoices& choices, bool underline, bool strikeOut) {
  underline_ = underline;
  strikeOut_ = strikeOut;
  spooler_ = std::make_unique<JobOutput>(destination, titleUtf8, paper_, choices);
  spooler_->StartDocument();
  pdf_ = std::make_unique<PdfTextWriter>(
      [this](std::string_view bytes) { spooler_->WriteDocument(bytes); }, geometry_.setup, *face_,
      titleUtf8);
}

TTextMetric TextJob::Metric() const {
  return TTextMetric{face_->Ascent() + face_->Descent(), face_->AverageCharWidth()};
}

void TextJob::TextOut(int x, int y, std::string_view text) {
  pdf_->Text(x, y, text);
  if (!underline_ && !strikeOut_) return;
  int width = 0;
  for (const char c : text) width += face_->Advances()[static_cast<unsigned char>(c)];
  const int baseline = y + face_->Ascent();
  const int thickness = face_->LineThickness();
  if (underline_) pdf_->Fill(x, baseline - face_->UnderlinePosition(), width, thickness);
  if (strikeOut_) {
    pdf_->Fill(x, baseline - face_->StrikeOutPosition() - thickness / 2, width, thickness);
  }
}

void TextJob::NewPage() { pdf_->NewPage(); }

void TextJob::End() {
  pdf_->Finish();
  spooler_->FinishDocument();
}

void TextJob::Cancel() noexcept {
  if (spooler_) spooler_->Cancel();
}

}  // namespace platform

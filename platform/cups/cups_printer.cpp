// CupsPrinter: the printer's settings and the text device's jobs on the streaming text canvas.
#include "platform/cups/cups_printer.h"

#include <charconv>

#include "platform/cups/text_job.h"
#include "platform/exceptions.h"
#include "platform/trace.h"
#include "platform/win1251.h"

namespace platform {
namespace {

// Cut before conversion: Win1251 has one byte per character, so this is 31 characters, and no
// UTF-8 sequence is split.
constexpr std::size_t kMaxDocumentName = 31;

// One decimal with a full stop in any locale, so that traces read the same everywhere.
std::string Millimetres(double mm) {
  char text[32];
  // For 210 mm this gives "210.0"; result.ptr marks the end of what was written.
  const auto result = std::to_chars(text, text + sizeof text, mm, std::chars_format::fixed, 1);
  return std::string(text, result.ptr);
}

}  // namespace

// A job of the text device on the text canvas.
struct CupsPrinter::CanvasJob final : Job {
  // Metrics are copied once, so CupsPrinter's getters answer from these fields for the whole job.
  explicit CanvasJob(std::unique_ptr<TextJob> job) : text(std::move(job)) {
    width = text->Width();
    height = text->Height();
    metric = text->Metric();
    advances = text->Advances();
  }
  void NewPage() override { text->NewPage(); }
  void End() override { text->End(); }
  void Cancel() noexcept override { text->Cancel(); }
  void TextOut(int x, int y, std::string_view s) override { text->TextOut(x, y, s); }

  std::unique_ptr<TextJob> text;
};

CupsPrinter::CupsPrinter() = default;

// A printer destroyed mid-job cancels the job rather than ending it.
CupsPrinter::~CupsPrinter() { Abort(); }

void CupsPrinter::SetFont(const TextFont& font) {
  // Every field but the face comes from the argument.
  TextFont kept = font;
  if (kept.face.empty()) {
    kept.face = font_.face;  // an empty face keeps the one in use
  } else if (kept.face.size() > kMaxFaceLength) {
    kept.face.resize(kMaxFaceLength);
  }
  font_ = std::move(kept);
}

void CupsPrinter::SelectDefaultPrinter() {
  // A chosen destination or a print to a file needs no default printer, so nothing is asked and
  // nothing throws.
  if (!destination_.empty() || !choices_.outputFile.empty()) return;
  DefaultDestinationAnswer answer = FindDefaultDestination();
  if (!answer.name) {
    throw EPrinter("There is no default printer currently selected", std::move(answer.whyNone));
  }
  destination_ = *answer.name;
}

void CupsPrinter::SetOrientation(TPrinterOrientation orientation) {
  // Kept even when no printer answers yet: the next job, once the printer is back, has it.
  orientation_ = orientation;
  // The orientation is already stored when this throws EPrinter.
  SelectDefaultPrinter();
}

void CupsPrinter::SetDestination(const std::string& name, std::optional<DestinationPaper> paper) {
  destination_ = name;
  // No paper means JobPaper asks the destination for its default.
  chosenPaper_ = std::move(paper);
  Trace("destination chosen: \"" + destination_ + "\"");
}

void CupsPrinter::SetJobChoices(JobChoices choices) {
  choices_ = std::move(choices);
  if (Tracing()) {
    Trace(choices_.outputFile.empty()
              ? "jobs to the destination, copies " +
                    (choices_.copies ? std::to_string(*choices_.copies) : std::string("as saved")) +
                    ", sides " + choices_.sides.value_or("as saved")
              : "jobs written to the file \"" + choices_.outputFile + "\"");
  }
}

DestinationPaper CupsPrinter::JobPaper() {
  if (job_) throw EPrinter("Printing in progress");
  // Sets destination_ before QueryPaper uses it; may throw without a default printer.
  SelectDefaultPrinter();
  std::string whyNot;
  const bool toFile = !choices_.outputFile.empty();
  // The dialog's paper first, else a default-built DestinationPaper for a file, else the
  // destination's answer, which may be nothing.
  const std::optional<DestinationPaper> paper =
      chosenPaper_ ? chosenPaper_
                   : (toFile ? DestinationPaper{} : QueryPaper(destination_, &whyNot));
  if (!paper) throw EPrinter("Printer selected is not valid", whyNot);
  if (Tracing()) {
    const PageMarginsMm m = MarginsOnPage(*paper, false);
    Trace("job on \"" + destination_ + "\": paper " + Millimetres(paper->widthMm) + " x " +
          Millimetres(paper->lengthMm) + " mm (" +
          (chosenPaper_ ? "chosen in the print-setup dialog" : "the destination's default") +
          "), minimum margins " + Millimetres(m.left) + " " + Millimetres(m.top) + " " +
          Millimetres(m.right) + " " + Millimetres(m.bottom) + " mm, " +
          std::to_string(paper->dpi) + " dpi, " +
          (orientation_ == TPrinterOrientation::poLandscape ? "landscape" : "portrait"));
  }
  return *paper;
}

std::string CupsPrinter::DocumentName() const {
  // substr clamps: a short title is taken whole, a 40-byte one keeps 31 bytes.
  return Win1251ToUtf8(std::string_view(title_).substr(0, kMaxDocumentName));
}

bool CupsPrinter::OnTextCanvas() const {
  // False for a job a subclass opened through Open.
  return dynamic_cast<const CanvasJob*>(job_.get()) != nullptr;
}

// Virtual, so another job can be opened through Open instead; here it throws.
void CupsPrinter::BeginFaceFallback() { throw QtDrawingNeeded(); }

void CupsPrinter::BeginDoc() {
  // Throws while a job is open or without a usable printer, before any face is looked for.
  const DestinationPaper paper = JobPaper();
  std::unique_ptr<TextJob> text;
  // With the canvas not allowed, text stays null and the fallback is taken.
  if (textCanvasAllowed_) {
    text = TextJob::Prepare(FaceRequest{.family = Win1251ToUtf8(font_.face),
                                        .points = font_.DrawnPointSize(),
                                        .dpi = paper.dpi,
                                        .bold = font_.Has(fsBold),
                                        .italic = font_.Has(fsItalic)},
                            paper, orientation_ == TPrinterOrientation::poLandscape);
  }
  if (!text) {
    Trace("face for \"" + Win1251ToUtf8(font_.face) + "\": not one the text canvas draws");
    BeginFaceFallback();
    return;
  }
  if (Tracing()) {
    Trace("face for \"" + Win1251ToUtf8(font_.face) + "\" " +
          std::to_string(font_.DrawnPointSize()) + " pt: " + text->Face().PostScriptName() +
          " from " + text->Face().File() + ", " + std::to_string(text->Face().PixelSize()) +
          " px, drawn on the text canvas");
  }
  // If Start throws, job_ stays empty and Printing() stays false.
  text->Start(destination_, DocumentName(), choices_, font_.Has(fsUnderline),
              font_.Has(fsStrikeOut));
  auto job = std::make_unique<CanvasJob>(std::move(text));
  // CanvasJob's constructor leaves dpi at 0; the paper's is used.
  job->dpi = paper.dpi;
  job_ = std::move(job);
}

void CupsPrinter::NewPage() {
  // Needs an open job: job_ is not checked.
  job_->NewPage();
  // The windows stay live while a long job is laid out, as the spooler's abort callback kept them.
  BetweenPages();
}

void CupsPrinter::EndDoc() {
  const std::unique_ptr<Job> job = std::move(job_);  // the printer is free again whatever happens
  // If End throws EPrinter, job_ is already empty and the job is still destroyed.
  job->End();
}

void CupsPrinter::Abort() noexcept {
  if (!job_) return;
  // Moved out first, so a second Abort finds nothing and Printing() is false during Cancel.
  const std::unique_ptr<Job> job = std::move(job_);
  job->Cancel();
}

int CupsPrinter::Resolution() const { return job_ ? job_->dpi : 0; }
int CupsPrinter::PageWidth() const { return job_ ? job_->width : 0; }
int CupsPrinter::PageHeight() const { return job_ ? job_->height : 0; }
TTextMetric CupsPrinter::TextMetrics() const { return job_ ? job_->metric : TTextMetric{}; }

const std::array<int, 256>& CupsPrinter::Advances() const {
  // The static array keeps the reference valid without a job; one into the job lasts until EndDoc
  // or Abort.
  static const std::array<int, 256> none{};
  return job_ ? job_->advances : none;
}

void CupsPrinter::TextOut(int x, int y, std::string_view text) { job_->TextOut(x, y, text); }

}  // namespace platform

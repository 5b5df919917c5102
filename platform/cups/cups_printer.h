// The printer object without Qt: title, canvas font, orientation, destination and paper, and the
// text device's jobs on the streaming text canvas, submitted to CUPS.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/cups/cups_destination.h"
#include "platform/cups/job_output.h"
#include "platform/printer.h"

namespace platform {

class CupsPrinter : public TPrinter {
 public:
  CupsPrinter();
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  void SetTitle(std::string_view title) override { title_ = title; }
  const std::string& Title() const override { return title_; }

  void SetFont(const TextFont& font) override;
  const TextFont& Font() const override { return font_; }

  void SetOrientation(TPrinterOrientation orientation) override;
  TPrinterOrientation Orientation() const override { return orientation_; }

  bool Printing() const override { return job_ != nullptr; }
  // The text device's jobs: on the text canvas where the face allows, else as
  // BeginFaceFallback says.
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() noexcept override;

  // Device units per inch of the open job; 0 when none is open.
  int Resolution() const;
  int PageWidth() const override;
  int PageHeight() const override;
  TTextMetric TextMetrics() const override;
  const std::array<int, 256>& Advances() const override;
  void TextOut(int x, int y, std::string_view text) override;

  // The destination that jobs go to; empty until one was chosen.
  const std::string& Destination() const { return destination_; }
  // Makes `name` the destination of the jobs that follow (the print-setup dialog's choice), on
  // the given paper, or on the destination's default paper when none is given.
  void SetDestination(const std::string& name, std::optional<DestinationPaper> paper);
  // The paper chosen with the destination; nothing while the destination's default is used.
  const std::optional<DestinationPaper>& ChosenPaper() const { return chosenPaper_; }
  // Copies and sides for the jobs that follow, or a PDF file they are written to instead of
  // the destination (the print-setup dialog's choice). A print to a file needs no printer: it
  // is laid out on the chosen paper, else on A4 at 600 dpi without margins.
  void SetJobChoices(JobChoices choices);
  const JobChoices& Choices() const { return choices_; }

  // Whether the text device's jobs may use the text canvas where the face allows (the default);
  // off, they go as BeginFaceFallback says.
  void SetTextCanvasAllowed(bool allowed) { textCanvasAllowed_ = allowed; }
  // Whether the open job is on the text canvas.
  bool OnTextCanvas() const;

 protected:
  // An open job on some canvas, with the device's metrics fixed at its start.
  struct Job {
    virtual ~Job() = default;
    virtual void NewPage() = 0;
    // Raises EPrinter unless the spooler took the job whole.
    virtual void End() = 0;
    virtual void Cancel() noexcept = 0;
    virtual void TextOut(int x, int y, std::string_view text) = 0;

    int dpi = 0;
    int width = 0;
    int height = 0;
    TTextMetric metric;
    std::array<int, 256> advances{};
  };

  // What BeginDoc does when the text canvas cannot draw the face (or may not): here, raise
  // QtDrawingNeeded.
  virtual void BeginFaceFallback();
  // Called after each new page, while the job is laid out.
  virtual void BetweenPages() {}

  // The paper of a job about to begin; raises EPrinter while a job is open or when there is no
  // usable printer.
  DestinationPaper JobPaper();
  // The job title as the spooler shows it (UTF-8, at most 31 characters of the title).
  std::string DocumentName() const;
  void Open(std::unique_ptr<Job> job) { job_ = std::move(job); }
  Job* OpenJob() const { return job_.get(); }

 private:
  struct CanvasJob;
  void SelectDefaultPrinter();

  std::string title_;
  // The character set is kept for the record only: fonts here carry none.
  TextFont font_{.face = "Courier New", .points = 10, .style = 0, .charset = 1};
  TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
  std::string destination_;
  std::optional<DestinationPaper> chosenPaper_;  // from the print-setup dialog
  JobChoices choices_;                           // from the print-setup dialog
  bool textCanvasAllowed_ = true;
  std::unique_ptr<Job> job_;
};

}  // namespace platform

// The printer object on Linux: pages drawn by Qt into a PDF, submitted to CUPS as one job.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cups_destination.h"
#include "platform/printer.h"

class QFont;
class QPainter;

namespace platform {

class QtCupsPrinter final : public TPrinter {
 public:
  QtCupsPrinter();
  ~QtCupsPrinter() override;
  QtCupsPrinter(const QtCupsPrinter&) = delete;
  QtCupsPrinter& operator=(const QtCupsPrinter&) = delete;

  void SetTitle(std::string_view title) override { title_ = title; }
  const std::string& Title() const override { return title_; }

  void SetFontName(std::string_view face) override;
  void SetFontSize(std::int32_t points) override { fontSize_ = points; }
  void SetFontStyle(std::uint8_t style) override { fontStyle_ = style; }
  void SetFontCharset(std::uint8_t charset) override { fontCharset_ = charset; }

  void SetOrientation(TPrinterOrientation orientation) override;
  TPrinterOrientation Orientation() const override { return orientation_; }

  bool Printing() const override { return job_ != nullptr; }
  // The text device's jobs.
  void BeginDoc() override;
  // Begins a job drawn by Qt's PDF engine whatever the canvas font, for drawing other than the
  // text device's (the preview's rich text); the same checks and errors as BeginDoc.
  void BeginQtDoc();
  // The painter of an open job drawn by Qt, in device units; null otherwise.
  QPainter* QtCanvas();
  // Device units per inch of the open job; 0 when none is open.
  int Resolution() const;
  void NewPage() override;
  void EndDoc() override;
  void Abort() noexcept override;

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

  // Called before a job is drawn by Qt when no application object exists yet, to make one.
  void SetApplicationMaker(std::function<void()> make) { makeApplication_ = std::move(make); }

  // Whether the text device's jobs may use the text canvas where the face allows (the default);
  // off, they are drawn by Qt as the preview's are.
  void SetTextCanvasAllowed(bool allowed) { textCanvasAllowed_ = allowed; }
  // Whether the open job is on the text canvas.
  bool OnTextCanvas() const;

  // The point size the canvas font is drawn at: sizes below 1 point take the default 10
  // points, sizes above kMaxPoints are drawn at kMaxPoints (larger than any page).
  static constexpr int kMaxPoints = 1000;
  static int DrawnPointSize(std::int32_t points);

 private:
  struct Job;
  struct QtJob;
  void SelectDefaultPrinter();
  DestinationPaper JobPaper();
  std::string DocumentName() const;
  QFont CanvasFont() const;

  std::string title_;
  std::string fontName_ = "Courier New";
  std::int32_t fontSize_ = 10;
  std::uint8_t fontStyle_ = 0;
  std::uint8_t fontCharset_ = 1;  // kept for the record only: Qt fonts carry no character set
  TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
  std::string destination_;
  std::optional<DestinationPaper> chosenPaper_;  // from the print-setup dialog
  bool textCanvasAllowed_ = true;
  std::function<void()> makeApplication_;
  std::unique_ptr<Job> job_;
};

}  // namespace platform

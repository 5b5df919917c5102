// A job of the printer text device on the text canvas: pages written as PDF straight into the
// spooler's request, with no Qt painting and no temporary file.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cups/cups_destination.h"
#include "platform/cups/font_face.h"
#include "platform/cups/job_output.h"
#include "platform/cups/pdf_text_writer.h"
#include "platform/printer.h"

namespace platform {

// The paper as Qt's page layout keeps it (whole points) and the printable area in device units,
// so that both canvases break pages at the same place.
struct PageGeometry {
  PdfPageSetup setup;
  int width = 0;
  int height = 0;
};
PageGeometry LayOutPage(const DestinationPaper& paper, bool landscape);

class TextJob {
 public:
  // Opens the face at the paper's resolution; nothing when the canvas cannot draw it. Nothing
  // has been sent to the spooler then.
  static std::unique_ptr<TextJob> Prepare(FaceRequest request, const DestinationPaper& paper,
                                          bool landscape);
  ~TextJob();
  TextJob(const TextJob&) = delete;
  TextJob& operator=(const TextJob&) = delete;

  // The face the job draws with, as fontconfig matched it.
  const FontFace& Face() const { return *face_; }

  // Creates the spooler's job (or the file chosen instead) and starts its document; raises
  // EPrinter when it is refused.
  void Start(const std::string& destination, const std::string& titleUtf8,
             const JobChoices& choices, bool underline, bool strikeOut);

  int Width() const { return geometry_.width; }
  int Height() const { return geometry_.height; }
  TTextMetric Metric() const;
  const std::array<int, 256>& Advances() const { return face_->Advances(); }

  void TextOut(int x, int y, std::string_view text);
  void NewPage();
  // Finishes the document; raises EPrinter unless the spooler took it whole.
  void End();
  void Cancel() noexcept;

 private:
  TextJob() = default;

  DestinationPaper paper_;
  PageGeometry geometry_;
  std::unique_ptr<FontFace> face_;
  std::unique_ptr<JobOutput> spooler_;
  std::unique_ptr<PdfTextWriter> pdf_;
  bool underline_ = false;
  bool strikeOut_ = false;
};

}  // namespace platform

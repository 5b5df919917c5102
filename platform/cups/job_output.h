// Where a job's PDF goes: a job of the spooler, or a PDF file the user chose instead of a printer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cups/cups_destination.h"

namespace platform {

// What the print-setup dialog chose for the jobs besides the destination and paper.
struct JobChoices {
  std::optional<int> copies;         // the spooler's `copies`; nothing: the destination's own
  std::optional<std::string> sides;  // the spooler's `sides`; nothing: the destination's own
  std::string outputFile;            // a PDF file written instead of a job; empty: the spooler
};

// One job's document on its way out. To the spooler, it is a CupsJob with the chosen options.
// To a file, the PDF is written beside it under a temporary name and takes the file's name only
// once whole, so a failed or cancelled print leaves nothing half written.
class JobOutput {
 public:
  // Raises EPrinter with the spooler's reason when the job is refused, or with the system's
  // reason when the file cannot be made.
  JobOutput(const std::string& destination, const std::string& documentNameUtf8,
            const DestinationPaper& paper, const JobChoices& choices);
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;
  ~JobOutput();

  // As CupsJob's: each raises EPrinter, and cancels the job, unless the document is taken whole.
  void SendPdf(int fd, const std::function<void()>& betweenChunks);
  void StartDocument();
  void WriteDocument(std::string_view bytes);
  void FinishDocument();
  void Cancel() noexcept;

 private:
  struct File;
  std::unique_ptr<CupsJob> spooler_;
  std::unique_ptr<File> file_;
};

}  // namespace platform

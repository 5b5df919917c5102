// The CUPS side of the printer: finding the default destination, its paper, and submitting jobs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Paper of a destination, in millimetres, with the printer's minimum margins, and its resolution.
struct DestinationPaper {
  double widthMm = 210.0;
  double lengthMm = 297.0;
  double leftMm = 0, topMm = 0, rightMm = 0, bottomMm = 0;
  int dpi = 600;
};

// A paper's minimum margins in millimetres as they fall on the page.
struct PageMarginsMm {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// Margins follow the paper as it turns: a landscape page has the portrait's bottom on its left.
PageMarginsMm MarginsOnPage(const DestinationPaper& paper, bool landscape);

// The system's default destination (lpadmin -d, lpoptions -d, LPDEST, PRINTER), or why there is
// none: no scheduler answers at the address libcups uses, the name set by LPDEST, PRINTER or an
// lpoptions file is not one of its destinations, or it names no default at all. `whyNone` holds
// the spooler's own reason with the address or name concerned.
struct DefaultDestinationAnswer {
  std::optional<std::string> name;
  std::string whyNone;
};
DefaultDestinationAnswer FindDefaultDestination();
// Only the name, where the reason is of no use.
std::optional<std::string> DefaultDestination();

// The destination's default paper and resolution, or nothing when the destination cannot be
// found or does not answer; then `whyNot`, when given, receives the spooler's reason. The paper is
// the one lp prints on: the user's saved "media", else the queue's own default (its PPD's, for a
// driver queue), with the queue's printable area. Where CUPS reports no resolution, 600 dpi; no
// paper, A4.
std::optional<DestinationPaper> QueryPaper(const std::string& destination,
                                           std::string* whyNot = nullptr);

// Whether an option saved for the destination (lpoptions, or the queue's own default) goes into
// kestor's jobs, as lp passes it into its own. kestor lays out every page itself: options that
// would place, scale, turn or pick its pages differently are left out, and a paper size only goes
// where it is the paper the job was laid out on.
bool PassesToJob(std::string_view name, std::string_view value, const DestinationPaper& laidOutOn);

// One job on a destination: created at once, so a refusing spooler is known before anything is
// drawn; cancelled unless its document was sent whole.
class CupsJob {
 public:
  // Raises EPrinter with the spooler's reason when the job is refused. The job carries the
  // destination's saved options that PassesToJob lets through, for pages laid out on `paper`,
  // and over them the options `chosen` for this job (the print-setup dialog's copies and sides).
  CupsJob(const std::string& destination, const std::string& documentNameUtf8,
          const DestinationPaper& paper,
          const std::vector<std::pair<std::string, std::string>>& chosen = {});
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;
  ~CupsJob();

  // Sends the PDF in the open file `fd` from its start as the job's one document. Calls
  // `betweenChunks` while sending. Raises EPrinter, and cancels the job, unless the spooler
  // accepted the document whole.
  void SendPdf(int fd, const std::function<void()>& betweenChunks);

  // The document written as it is made: started once, written in pieces, finished once. Each
  // raises EPrinter, and cancels the job, unless the spooler takes what it was given.
  void StartDocument();
  void WriteDocument(std::string_view bytes);
  void FinishDocument();

  void Cancel() noexcept;

 private:
  [[noreturn]] void Fail(const std::string& reason);

  // The document goes over a connection of its own, so that a job given up half-way can drop
  // its unfinished request and still be cancelled.
  struct Connection;
  std::unique_ptr<Connection> connection_;

  std::string destination_;
  std::string documentName_;
  int id_ = 0;
  bool done_ = false;
};

}  // namespace platform

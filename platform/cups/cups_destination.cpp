// libcups calls behind the printer: destinations, paper, and job submission with checked answers.
#include "platform/cups/cups_destination.h"

#include <cups/cups.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/exceptions.h"

namespace platform {
namespace {

struct DestDeleter {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

struct InfoDeleter {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

DestPtr NamedDest(const char* name) {
  return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name, nullptr));
}

std::string SpoolerReason() {
  const char* reason = cupsLastErrorString();
  return reason != nullptr && *reason != '\0' ? reason : "the print spooler gave no reason";
}

}  // namespace

PageMarginsMm MarginsOnPage(const DestinationPaper& paper, bool landscape) {
  if (landscape) return {paper.bottomMm, paper.leftMm, paper.topMm, paper.rightMm};
  return {paper.leftMm, paper.topMm, paper.rightMm, paper.bottomMm};
}

std::optional<std::string> DefaultDestination() {
  DestPtr dest = NamedDest(nullptr);
  if (!dest) return std::nullopt;
  return std::string(dest->name);
}

std::optional<DestinationPaper> QueryPaper(const std::string& destination) {
  DestPtr dest = NamedDest(destination.c_str());
  if (!dest) return std::nullopt;
  InfoPtr info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
  if (!info) return std::nullopt;
  DestinationPaper paper;
  cups_size_t size{};
  if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), CUPS_MEDIA_FLAGS_DEFAULT,
                              &size) != 0 &&
      size.width > 0 && size.length > 0) {
    paper.widthMm = size.width / 100.0;
    paper.lengthMm = size.length / 100.0;
    paper.leftMm = size.left / 100.0;
    paper.topMm = size.top / 100.0;
    paper.rightMm = size.right / 100.0;
    paper.bottomMm = size.bottom / 100.0;
  }
  if (ipp_attribute_t* res =
          cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "printer-resolution")) {
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int xres = ippGetResolution(res, 0, &yres, &units);
    if (units == IPP_RES_PER_CM) xres = xres * 254 / 100;
    if (xres >= 72 && xres <= 4800) paper.dpi = xres;
  }
  return paper;
}

namespace {

// IPP names may hold no control characters, and a job named with one (a preview print's title
// holds CR LF) spoils the spooler's own answers about its jobs: each becomes a space.
std::string IppName(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return name;
}

}  // namespace

struct CupsJob::Connection {
  http_t* http = nullptr;
  ~Connection() {
    if (http != nullptr) httpClose(http);
  }
};

CupsJob::CupsJob(const std::string& destination, const std::string& documentNameUtf8)
    : destination_(destination), documentName_(IppName(documentNameUtf8)) {
  id_ = cupsCreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), documentName_.c_str(), 0, nullptr);
  if (id_ == 0) throw EPrinter("The printer did not accept the job: " + SpoolerReason());
}

CupsJob::~CupsJob() {
  if (!done_) Cancel();
}

void CupsJob::Cancel() noexcept {
  if (done_ || id_ == 0) return;
  done_ = true;
  connection_.reset();  // an unfinished document is dropped with its connection
  cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), id_, 0);
}

void CupsJob::Fail(const std::string& reason) {
  Cancel();
  throw EPrinter(reason);
}

void CupsJob::SendPdf(int fd, const std::function<void()>& betweenChunks) {
  if (::lseek(fd, 0, SEEK_SET) != 0)
    Fail(std::string("The print job could not be read back: ") + std::strerror(errno));
  StartDocument();
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(std::string("The print job could not be read back: ") + std::strerror(errno));
    if (n == 0) break;
    WriteDocument(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    if (betweenChunks) betweenChunks();
  }
  FinishDocument();
}

void CupsJob::StartDocument() {
  connection_ = std::make_unique<Connection>();
  connection_->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   30000, nullptr);
  if (connection_->http == nullptr) {
    Fail("The printer did not accept the job: the print spooler could not be reached");
  }
  if (cupsStartDocument(connection_->http, destination_.c_str(), id_, documentName_.c_str(),
                        CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
    Fail("The printer did not accept the job: " + SpoolerReason());
  }
}

void CupsJob::WriteDocument(std::string_view bytes) {
  if (cupsWriteRequestData(connection_->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    Fail("The printer did not take the whole job: " + SpoolerReason());
  }
}

void CupsJob::FinishDocument() {
  if (cupsFinishDocument(connection_->http, destination_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    Fail("The printer did not take the whole job: " + SpoolerReason());
  }
  done_ = true;
  connection_.reset();
}

}  // namespace platform

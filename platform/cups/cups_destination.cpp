// libcups calls behind the printer: destinations, paper, and job submission with checked answers.
#include "platform/cups/cups_destination.h"

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/exceptions.h"
#include "platform/trace.h"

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

// The spooler's reason inside a longer sentence: without its full stop.
std::string InnerReason() {
  std::string reason = SpoolerReason();
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  return reason;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The scheduler's address as libcups uses it: a socket path, or host and port.
std::string SchedulerAddress() {
  const std::string server = cupsServer();
  if (!server.empty() && server.front() == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

// The error of connecting to one address, waiting at most five seconds; 0 when it connects.
int ConnectError(const http_addr_t& address) {
  const int fd = ::socket(httpAddrFamily(const_cast<http_addr_t*>(&address)),
                          SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  int error = 0;
  if (::connect(fd, &address.addr, static_cast<socklen_t>(httpAddrLength(&address))) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      socklen_t size = sizeof(error);
      if (::poll(&wait, 1, 5000) != 1) {
        error = ETIMEDOUT;
      } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        error = errno;
      }
    }
  }
  ::close(fd);
  return error;
}

// Why no scheduler answers at the address libcups uses; nothing when one does. libcups keeps
// only a general "Host is down" for a failed connection, so the system's own error is taken here.
std::optional<std::string> SchedulerSilence() {
  const std::string port = std::to_string(ippPort());
  http_addrlist_t* addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.c_str());
  if (addresses == nullptr) return "its address could not be looked up";
  int error = 0;
  for (const http_addrlist_t* a = addresses; a != nullptr; a = a->next) {
    error = ConnectError(a->addr);
    if (error == 0) break;
  }
  httpAddrFreeList(addresses);
  if (error == 0) return std::nullopt;
  return std::strerror(error);
}

struct NamedDefault {
  std::string name;
  std::string source;  // LPDEST, PRINTER or the lpoptions file
};

// The first "Default NAME[/INSTANCE] ..." line of an lpoptions file, read as libcups reads it.
std::optional<std::string> LpoptionsDefault(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::size_t keyEnd = line.find_first_of(" \t", start);
    if (keyEnd == std::string::npos) continue;
    std::string key = line.substr(start, keyEnd - start);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key != "default") continue;
    const std::size_t nameStart = line.find_first_not_of(" \t", keyEnd);
    if (nameStart == std::string::npos) continue;
    const std::size_t nameEnd = line.find_first_of(" \t/", nameStart);
    return line.substr(nameStart, nameEnd == std::string::npos ? nameEnd : nameEnd - nameStart);
  }
  return std::nullopt;
}

// The default destination the user's settings name, in the order libcups looks for one: LPDEST,
// PRINTER (unless "lp"), ~/.cups/lpoptions, then the system's lpoptions. Nothing when the
// scheduler is left to name it.
std::optional<NamedDefault> UserNamedDefault() {
  if (const char* lpdest = std::getenv("LPDEST")) return NamedDefault{lpdest, "LPDEST"};
  if (const char* printer = std::getenv("PRINTER");
      printer != nullptr && std::strcmp(printer, "lp") != 0) {
    return NamedDefault{printer, "PRINTER"};
  }
  std::vector<std::string> files;
  if (const char* home = std::getenv("HOME"))
    files.push_back(std::string(home) + "/.cups/lpoptions");
  const char* serverRoot = std::getenv("CUPS_SERVERROOT");
  files.push_back(std::string(serverRoot != nullptr ? serverRoot : "/etc/cups") + "/lpoptions");
  for (const std::string& file : files) {
    if (std::optional<std::string> name = LpoptionsDefault(file)) return NamedDefault{*name, file};
  }
  return std::nullopt;
}

// The paper lp prints on for this destination: the user's saved "media" (lpoptions), else the
// queue's own "media-default" (a driver queue's PPD default), with its printable area from the
// queue. cupsGetDestMediaDefault is no help here: without a saved "media" it answers US Letter
// whatever the queue's default is. False when the queue names no paper it knows (a raw queue).
bool QueuePaper(cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size) {
  std::string media;
  if (const char* saved = cupsGetOption("media", dest->num_options, dest->options)) {
    media = saved;
    media = media.substr(0, media.find(','));  // "A4,Upper" names a source as well
  }
  const auto byName = [&](const std::string& name) {
    return !name.empty() &&
           cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name.c_str(),
                                  CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0 &&
           size.width > 0 && size.length > 0;
  };
  if (byName(media)) return true;
  if (ipp_attribute_t* queueDefault = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media")) {
    if (const char* name = ippGetString(queueDefault, 0, nullptr); name != nullptr && byName(name))
      return true;
  }
  return false;
}

}  // namespace

PageMarginsMm MarginsOnPage(const DestinationPaper& paper, bool landscape) {
  if (landscape) return {paper.bottomMm, paper.leftMm, paper.topMm, paper.rightMm};
  return {paper.leftMm, paper.topMm, paper.rightMm, paper.bottomMm};
}

DefaultDestinationAnswer FindDefaultDestination() {
  DefaultDestinationAnswer answer;
  if (DestPtr dest = NamedDest(nullptr)) {
    answer.name = dest->name;
    Trace("default destination: " + Quoted(*answer.name));
    return answer;
  }
  // libcups answers "No default destination" for a silent scheduler as well, and names neither
  // the address nor the destination it did not find: both are added here.
  const std::string reason = InnerReason();
  const std::string scheduler = "the print scheduler at " + SchedulerAddress();
  if (std::optional<std::string> silence = SchedulerSilence()) {
    answer.whyNone = scheduler + " does not answer: " + *silence;
  } else if (std::optional<NamedDefault> named = UserNamedDefault()) {
    answer.whyNone = Quoted(named->name) + ", named by " + named->source +
                     ", is not a destination of " + scheduler + ": " + reason;
  } else {
    answer.whyNone = scheduler + " names no default destination: " + reason;
  }
  Trace("no default destination: " + answer.whyNone);
  return answer;
}

std::optional<std::string> DefaultDestination() { return FindDefaultDestination().name; }

std::optional<DestinationPaper> QueryPaper(const std::string& destination, std::string* whyNot) {
  DestPtr dest = NamedDest(destination.c_str());
  if (!dest) {
    if (whyNot != nullptr) *whyNot = "destination " + Quoted(destination) + ": " + InnerReason();
    return std::nullopt;
  }
  InfoPtr info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
  if (!info) {
    if (whyNot != nullptr) {
      *whyNot = "destination " + Quoted(destination) + " gives no information: " + InnerReason();
    }
    return std::nullopt;
  }
  DestinationPaper paper;
  cups_size_t size{};
  if (QueuePaper(dest.get(), info.get(), size)) {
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

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Options that would change where kestor's text lands on paper, or which of its pages are
// printed: the layout is kestor's own. A saved page range or page set would leave pages of every
// report unprinted while the report file is deleted.
constexpr std::array<std::string_view, 27> kLayoutOptions = {
    "orientation-requested",
    "landscape",
    "number-up",
    "number-up-layout",
    "page-border",
    "fit-to-page",
    "fitplot",
    "fittopage",
    "print-scaling",
    "scaling",
    "natural-scaling",
    "ppi",
    "position",
    "mirror",
    "page-left",
    "page-right",
    "page-top",
    "page-bottom",
    "cpi",
    "lpi",
    "columns",
    "prettyprint",
    "wrap",
    "page-ranges",
    "page-set",
    "media-col",
    "job-name",
};

// Options naming a paper: legacy, PWG or PPD names, possibly followed by a source or type
// ("A4,Upper").
constexpr std::array<std::string_view, 3> kPaperOptions = {"media", "PageSize", "PageRegion"};

bool IsPaperOf(std::string_view value, const DestinationPaper& paper) {
  const std::string size(value.substr(0, value.find(',')));
  pwg_media_t* media = pwgMediaForPWG(size.c_str());
  if (media == nullptr) media = pwgMediaForLegacy(size.c_str());
  if (media == nullptr) media = pwgMediaForPPD(size.c_str());
  if (media == nullptr) return false;
  return std::abs(media->width / 100.0 - paper.widthMm) < 1.0 &&
         std::abs(media->length / 100.0 - paper.lengthMm) < 1.0;
}

struct Options {
  int count = 0;
  cups_option_t* list = nullptr;
  Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  ~Options() { cupsFreeOptions(count, list); }
  void Add(const char* name, const char* value) {
    count = cupsAddOption(name, value, count, &list);
  }
  std::string Text() const {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (!text.empty()) text += ' ';
      text += std::string(list[i].name) + '=' + list[i].value;
    }
    return text.empty() ? "none" : text;
  }
};

// The job's state as the scheduler now reports it, for the trace.
std::string JobState(int id) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   "/jobs/%d", id);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const wanted[] = {"job-state", "job-state-reasons",
                                       "job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (response == nullptr) return "unknown (" + InnerReason() + ")";
  std::string state = "unknown";
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
    state = ippEnumString("job-state", ippGetInteger(a, 0));
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
    state += ", reasons";
    for (int i = 0; i < ippGetCount(a); ++i) {
      state += std::string(" ") + ippGetString(a, i, nullptr);
    }
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT);
      a != nullptr && *ippGetString(a, 0, nullptr) != '\0') {
    state += std::string(", printer says \"") + ippGetString(a, 0, nullptr) + '"';
  }
  ippDelete(response);
  return state;
}

// IPP names may hold no control characters, and a job named with one (a preview print's title
// holds CR LF) spoils the spooler's own answers about its jobs: each becomes a space.
std::string IppName(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return name;
}

}  // namespace

bool PassesToJob(std::string_view name, std::string_view value, const DestinationPaper& laidOutOn) {
  for (std::string_view layout : kLayoutOptions) {
    if (SameName(name, layout)) return false;
  }
  for (std::string_view paper : kPaperOptions) {
    if (SameName(name, paper)) return IsPaperOf(value, laidOutOn);
  }
  return true;
}

struct CupsJob::Connection {
  http_t* http = nullptr;
  ~Connection() {
    if (http != nullptr) httpClose(http);
  }
};

CupsJob::CupsJob(const std::string& destination, const std::string& documentNameUtf8,
                 const DestinationPaper& paper,
                 const std::vector<std::pair<std::string, std::string>>& chosen)
    : destination_(destination), documentName_(IppName(documentNameUtf8)) {
  // The destination's options with the user's saved ones (lpoptions) merged in by libcups, each
  // added to the job as lp adds those its command line did not set.
  Options options;
  if (DestPtr dest = NamedDest(destination_.c_str())) {
    for (int i = 0; i < dest->num_options; ++i) {
      const cups_option_t& option = dest->options[i];
      if (PassesToJob(option.name, option.value, paper)) options.Add(option.name, option.value);
    }
  }
  for (const auto& [name, value] : chosen) options.Add(name.c_str(), value.c_str());
  id_ = cupsCreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), documentName_.c_str(), options.count,
                      options.list);
  if (id_ == 0) {
    const std::string reason = SpoolerReason();
    Trace("job on " + Quoted(destination_) + " refused: " + reason);
    throw EPrinter("The printer did not accept the job: " + reason);
  }
  if (Tracing()) {
    Trace("job " + std::to_string(id_) + " created on " + Quoted(destination_) + " as " +
          Quoted(documentName_) + ", options: " + options.Text());
  }
}

CupsJob::~CupsJob() {
  if (!done_) Cancel();
}

void CupsJob::Cancel() noexcept {
  if (done_ || id_ == 0) return;
  done_ = true;
  connection_.reset();  // an unfinished document is dropped with its connection
  const ipp_status_t answer = cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), id_, 0);
  if (Tracing()) {
    try {
      Trace("job " + std::to_string(id_) + " cancelled: " + ippErrorString(answer) +
            (answer > IPP_STATUS_OK_EVENTS_COMPLETE ? " (" + InnerReason() + ")" : ""));
    } catch (...) {
      // The trace is no reason to fail a cancellation.
    }
  }
}

void CupsJob::Fail(const std::string& reason) {
  Trace("job " + std::to_string(id_) + " failed: " + reason);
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
  Trace("job " + std::to_string(id_) + " document started");
}

void CupsJob::WriteDocument(std::string_view bytes) {
  if (cupsWriteRequestData(connection_->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    Fail("The printer did not take the whole job: " + SpoolerReason());
  }
}

void CupsJob::FinishDocument() {
  const ipp_status_t answer = cupsFinishDocument(connection_->http, destination_.c_str());
  if (answer > IPP_STATUS_OK_EVENTS_COMPLETE) {
    Fail("The printer did not take the whole job: " + SpoolerReason());
  }
  done_ = true;
  connection_.reset();
  if (Tracing()) {
    Trace("job " + std::to_string(id_) + " document accepted: " + ippErrorString(answer));
    Trace("job " + std::to_string(id_) + " state: " + JobState(id_));
  }
}

}  // namespace platform

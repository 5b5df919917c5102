// JobOutput: a job's PDF to the spooler, or to the file the user chose, written whole or not at
// all.
#include "platform/cups/job_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/exceptions.h"
#include "platform/trace.h"

namespace platform {

// The PDF file being written under its temporary name.
struct JobOutput::File {
  std::string target;
  std::string temporary;
  int fd = -1;
  bool done = false;

  [[noreturn]] void Fail(const std::string& step, int error) {
    Drop();
    throw EPrinter("The PDF file could not be written: " + target,
                   step + ": " + std::strerror(error));
  }
  void Drop() noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!done && !temporary.empty()) ::unlink(temporary.c_str());
    done = true;
  }
};

JobOutput::JobOutput(const std::string& destination, const std::string& documentNameUtf8,
                     const DestinationPaper& paper, const JobChoices& choices) {
  if (choices.outputFile.empty()) {
    std::vector<std::pair<std::string, std::string>> options;
    if (choices.copies) options.emplace_back("copies", std::to_string(*choices.copies));
    if (choices.sides) options.emplace_back("sides", *choices.sides);
    spooler_ = std::make_unique<CupsJob>(destination, documentNameUtf8, paper, options);
    return;
  }
  file_ = std::make_unique<File>();
  file_->target = choices.outputFile;
  // Beside the target, so that the finished file is renamed into place within one file system.
  std::string name = choices.outputFile + ".XXXXXX";
  file_->fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (file_->fd < 0) file_->Fail("creating a file beside it", errno);
  file_->temporary = name;
  // mkostemp makes the file for its owner only; the PDF is an ordinary file of the user's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(file_->fd, 0666 & ~mask) != 0) file_->Fail("creating a file beside it", errno);
  Trace("job written to the file \"" + file_->target + "\" by way of \"" + name + "\"");
}

JobOutput::~JobOutput() { Cancel(); }

void JobOutput::SendPdf(int fd, const std::function<void()>& betweenChunks) {
  if (spooler_) {
    spooler_->SendPdf(fd, betweenChunks);
    return;
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) file_->Fail("reading the job back", errno);
  StartDocument();
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file_->Fail("reading the job back", errno);
    if (n == 0) break;
    WriteDocument(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    if (betweenChunks) betweenChunks();
  }
  FinishDocument();
}

void JobOutput::StartDocument() {
  if (spooler_) spooler_->StartDocument();
}

void JobOutput::WriteDocument(std::string_view bytes) {
  if (spooler_) {
    spooler_->WriteDocument(bytes);
    return;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file_->Fail("writing", errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void JobOutput::FinishDocument() {
  if (spooler_) {
    spooler_->FinishDocument();
    return;
  }
  // The file is on disk, whole, before it takes the chosen name.
  if (::fsync(file_->fd) != 0) file_->Fail("writing", errno);
  const int fd = file_->fd;
  file_->fd = -1;
  if (::close(fd) != 0) file_->Fail("writing", errno);
  if (::rename(file_->temporary.c_str(), file_->target.c_str()) != 0) {
    file_->Fail("giving it its name", errno);
  }
  file_->done = true;
  Trace("job written whole to the file \"" + file_->target + "\"");
}

void JobOutput::Cancel() noexcept {
  if (spooler_) spooler_->Cancel();
  if (file_) file_->Drop();
}

}  // namespace platform

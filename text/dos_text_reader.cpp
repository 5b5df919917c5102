// DosTextReader: streams a DOS text file block by block and splits it into lines.
#include "text/dos_text_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfInput = 26;  // Ctrl-Z: DOS programs mark the end of text with it

}  // namespace

DosTextReader::DosTextReader(std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(1, blockSize)) {}
DosTextReader::~DosTextReader() = default;

void DosTextReader::OpenFile(const std::string& name) {
  // A directory is refused at the open, so the caller's steps after it never run for one.
  platform::FileHandle file = platform::OpenForSequentialReading(name);

  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(blockSize_);
  file_ = std::move(file);
  name_ = name;
  pos_ = 0;
  count_ = 0;
  ended_ = false;
}

void DosTextReader::RequireOpen() const {
  if (!file_.IsOpen()) platform::RaiseInOutError(EBADF);
}

bool DosTextReader::Fill() {
  pos_ = 0;
  count_ = 0;
  if (ended_) return false;
  const std::ptrdiff_t n = platform::ReadFully(
      file_.Get(), std::as_writable_bytes(std::span(buffer_.get(), blockSize_)));
  if (n < 0) {
    const int err = errno;
    ended_ = true;
    platform::RaiseInOutError(err);
  }
  count_ = static_cast<std::size_t>(n);
  // A short block means the file has ended (ReadFully fills the buffer otherwise): saves the
  // read that would only confirm it.
  ended_ = count_ < blockSize_;
  // Byte 26 ends the input just as the end of the file does, so the buffer is cut there once
  // and the line scan looks for CR only.
  if (const void* sub = std::memchr(buffer_.get(), kEndOfInput, count_)) {
    count_ = static_cast<std::size_t>(static_cast<const char*>(sub) - buffer_.get());
    ended_ = true;
  }
  return count_ > 0;
}

void DosTextReader::ReadLine(std::string& line) { ReadLinePart(line, std::string::npos); }

bool DosTextReader::ReadLinePart(std::string& part, std::size_t limit) {
  part.clear();
  RequireOpen();
  for (;;) {
    if (pos_ == count_ && !Fill()) return true;  // the input ended: the line ends with it
    const char* begin = buffer_.get() + pos_;
    const std::size_t available = std::min(count_ - pos_, limit - part.size());
    const auto* cr = static_cast<const char*>(std::memchr(begin, kCr, available));
    if (cr == nullptr) {
      part.append(begin, available);
      pos_ += available;
      if (part.size() == limit) return false;
      continue;
    }
    part.append(begin, static_cast<std::size_t>(cr - begin));
    pos_ += static_cast<std::size_t>(cr - begin) + 1;
    // The LF of a CR LF may be the first byte of the next block. Anything else after a CR
    // starts the next line, and a CR at the end of the input is simply the last line's end.
    if ((pos_ < count_ || Fill()) && buffer_[pos_] == kLf) ++pos_;
    return true;
  }
}

std::string DosTextReader::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

bool DosTextReader::AtEnd() {
  RequireOpen();
  // Filling the buffer consumes nothing: the next ReadLine starts at the same byte.
  return pos_ == count_ && !Fill();
}

void DosTextReader::CloseFile() {
  RequireOpen();
  if (const int err = file_.Close(); err != 0) platform::RaiseInOutError(err);
}

void DosTextReader::EraseFile() { platform::RemoveFile(name_); }

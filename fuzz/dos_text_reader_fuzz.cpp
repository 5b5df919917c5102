// Fuzz target: the DOS text reader and the conversion, on any bytes at any block size.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/dos_text_reader.h"
#include "text/dos_to_win.h"
#include "text/read_loop.h"

namespace {

using Lines = std::vector<std::string>;

// The line rules, written out plainly: byte 26 ends the input; CR ends a line and an LF right
// after it belongs to that line end; a line end at the very end of the input starts no further
// line; every other byte, a lone LF included, is text. Even an empty input is one line.
Lines ExpectedLines(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, bytes.find('\x1A'));
  Lines lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = text.find('\r', start);
    if (cr == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, cr - start));
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
    if (start == text.size()) break;
  }
  // Each byte on its own through the table: the reference for the block-wise conversions.
  for (std::string& line : lines)
    for (char& c : line)
      if (static_cast<unsigned char>(c) >= 0x80) DosToWinChar(c);
  return lines;
}

// The file the reader opens: in memory, rewritten for every input.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("kestor-fuzz-report", 0)) {
    FUZZ_CHECK(fd_ >= 0);
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string& Put(std::string_view bytes) {
    FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
    FUZZ_CHECK(::pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    return name_;
  }

 private:
  int fd_;
  std::string name_;
};

// The read loop's own order, on a reader with the given block size; `endTests` asks AtEnd that
// many times per line, which must change nothing.
Lines ReadWithBlockSize(const std::string& name, std::size_t blockSize, int endTests) {
  DosTextReader reader(blockSize);
  reader.OpenFile(name);
  Lines lines;
  std::string line = "left over";
  bool atEnd = false;
  do {
    reader.ReadLine(line);
    DosToWinStr(line);
    lines.push_back(line);
    for (int i = 0; i < endTests; ++i) atEnd = reader.AtEnd();
  } while (!atEnd);
  // Past the end the reader stays there and gives empty lines.
  reader.ReadLine(line);
  FUZZ_CHECK(line.empty());
  FUZZ_CHECK(reader.AtEnd());
  reader.CloseFile();
  return lines;
}

// The same lines read in parts of at most `limit` bytes: no part is longer, only the last part of
// a line ends it, and a line's parts joined give the line.
Lines ReadInParts(const std::string& name, std::size_t blockSize, std::size_t limit) {
  DosTextReader reader(blockSize);
  reader.OpenFile(name);
  Lines lines;
  std::string part;
  do {
    std::string line;
    bool ended = false;
    do {
      ended = reader.ReadLinePart(part, limit);
      FUZZ_CHECK(part.size() <= limit);
      FUZZ_CHECK(ended || part.size() == limit);
      line += part;
    } while (!ended);
    DosToWinStr(line);
    lines.push_back(line);
  } while (!reader.AtEnd());
  reader.CloseFile();
  return lines;
}

// The scalar and vector conversions against the table, at any length and start.
void CheckConversionPaths(std::string_view bytes, std::size_t offset) {
  offset = bytes.empty() ? 0 : offset % bytes.size();
  std::string expected(bytes.substr(offset));
  for (char& c : expected)
    if (static_cast<unsigned char>(c) >= 0x80) DosToWinChar(c);

  std::string scalar(bytes);
  lib1_detail::DosToWinScalar(std::span(scalar).subspan(offset));
  FUZZ_CHECK(scalar.substr(0, offset) == bytes.substr(0, offset));
  FUZZ_CHECK(scalar.substr(offset) == expected);
  if (lib1_detail::HaveAvx2()) {
    std::string vector(bytes);
    lib1_detail::DosToWinAvx2(std::span(vector).subspan(offset));
    FUZZ_CHECK(vector.substr(0, offset) == bytes.substr(0, offset));
    FUZZ_CHECK(vector.substr(offset) == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t blockSize = 1 + input.Byte();
  const std::uint8_t flags = input.Byte();
  const std::string_view bytes = input.Rest();

  static MemoryFile file;
  const std::string& name = file.Put(bytes);
  const Lines expected = ExpectedLines(bytes);

  FUZZ_CHECK(ReadWithBlockSize(name, blockSize, 1 + (flags & 1)) == expected);

  FUZZ_CHECK(ReadInParts(name, blockSize, 1 + (flags >> 1) % 16) == expected);

  // The program's own loop, with its block size.
  Lines handed;
  ReadLoopSteps steps;
  steps.handLine = [&handed](std::string& line) { handed.push_back(line); };
  RunReadLoop(name, false, steps);
  FUZZ_CHECK(handed == expected);

  CheckConversionPaths(bytes, flags >> 1);
  return 0;
}

// Reader of one DOS text file: lines end at CR or CR LF, byte 26 or the file's end ends the input.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/posix/fs.h"

class DosTextReader {
 public:
  // `blockSize` is the number of bytes read at a time (at least 1); the program always reads
  // kBlockSize; tests choose smaller blocks to reach every block boundary with small files.
  explicit DosTextReader(std::size_t blockSize = kBlockSize);
  ~DosTextReader();
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Opens an existing file for reading; raises EInOutError.
  void OpenFile(const std::string& name);
  // Reads the next line, without its line end, into `line` (its storage is reused).
  void ReadLine(std::string& line);
  std::string ReadLine();
  // Reads at most `limit` (> 0) more bytes of the current line into `part` (its storage is
  // reused); true when they end the line, false when more of the line follows. A line read in
  // parts never needs more memory than one part.
  bool ReadLinePart(std::string& part, std::size_t limit);
  // True when the next unread byte is byte 26 or the file has no byte left.
  bool AtEnd();
  void CloseFile();
  // Deletes the file by the name it was opened with; only after CloseFile.
  void EraseFile();

  // Bytes read from the file at a time; a line may span any number of blocks.
  static constexpr std::size_t kBlockSize = 64 * 1024;

 private:
  bool Fill();  // false when the input has ended and the buffer is used up
  void RequireOpen() const;

  std::size_t blockSize_;
  std::string name_;
  platform::FileHandle file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t count_ = 0;  // usable bytes in the buffer: never a byte 26 or anything after it
  bool ended_ = false;     // byte 26 or the end of the file is in the buffer: read no further
};

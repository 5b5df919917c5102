// Reader of one DOS text file: lines end at CR or CR LF, byte 26 or the file's end ends the input.
#pragma once

#include <memory>
#include <string>

#include "platform/fs.h"

class DosTextReader {
 public:
  DosTextReader();
  ~DosTextReader();
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Opens an existing file for reading; raises EInOutError.
  void OpenFile(const std::string& name);
  // Reads the next line, without its line end, into `line` (its storage is reused).
  void ReadLine(std::string& line);
  std::string ReadLine();
  // True when the next unread byte is byte 26 or the file has no byte left.
  bool AtEnd();
  void CloseFile();
  // Deletes the file by the name it was opened with; only after CloseFile.
  void EraseFile();

 private:
  bool Fill();  // false at the end of the file

  std::string name_;
  platform::FileHandle file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t count_ = 0;
  bool ended_ = false;  // byte 26 or the end of the file was met
};
